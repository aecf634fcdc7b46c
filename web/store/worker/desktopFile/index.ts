export { desktopFileStorage } from "./desktopFileStorage";
export { createSchemeTransport } from "./desktopFileTransport";
export { installDesktopFileVfs } from "./desktopFileVfs";
