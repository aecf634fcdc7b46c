export { UpdateBanner } from "./updates/UpdateBanner";
export { useAppUpdater, type AppUpdater, type AppUpdateState, type UpdateStatus } from "./updates/useAppUpdater";
