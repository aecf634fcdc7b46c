export { isDesktopShell, isMobileShell, isNativeApp } from "./shellDetection";
export { desktopBridge, type DesktopBridge } from "./desktopBridge";
export { installLocksFallback } from "../store";
export { reloadPage } from "./reloadPage";
