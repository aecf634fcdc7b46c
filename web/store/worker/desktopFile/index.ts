export { desktopFileStorage } from "./DesktopFileStorage";
export { createSchemeTransport } from "./DesktopFileTransport";
export { installDesktopFileVfs } from "./DesktopFileVfs";
