export { isDesktopShell } from "./shellDetection";
export { desktopBridge, type DesktopBridge } from "./desktopBridge";
export { reloadPage } from "./reloadPage";
export { base64ToBytes } from "./base64Bytes";
