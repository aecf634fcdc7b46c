export { CookMode } from "./CookMode";
