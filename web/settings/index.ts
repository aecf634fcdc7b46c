import { lazy } from "react";
export { UpdateBanner } from "./updates/UpdateBanner";
export { useAppUpdater, type AppUpdater, type AppUpdateState, type UpdateStatus } from "./updates/useAppUpdater";
// The screen and its pairing parts load when the route opens; the banner above is always there.
export const SettingsPage = lazy(() => import("./SettingsPage"));
