export { isDesktopShell } from "./shellDetection";
export { desktopBridge, type DesktopBridge } from "./desktopBridge";
export { reloadPage } from "./reloadPage";
