import { lazy } from "react";
export { UpdateBanner } from "./updates/UpdateBanner";
// The screen and its pairing parts load when the route opens; the banner above is always there.
export const SettingsPage = lazy(() => import("./SettingsPage"));
