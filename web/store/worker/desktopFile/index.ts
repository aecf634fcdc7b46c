export { desktopFileStorage } from "./DesktopFileStorage";
export {
  createSchemeTransport,
  desktopFileBaseUrl,
  desktopFileConnectionHeader,
  desktopFileRequestHeader,
  DesktopFileError,
  type DesktopFileTransport,
} from "./DesktopFileTransport";
export { desktopFileVfsName, installDesktopFileVfs } from "./DesktopFileVfs";
