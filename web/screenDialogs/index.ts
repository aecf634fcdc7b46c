export { ScreenDialogsProvider, useScreenDialogs, type ScreenDialogs } from "./screenDialogs";
