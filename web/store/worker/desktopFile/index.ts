export { desktopFileStorage } from "./DesktopFileStorage";
export {
  createSchemeTransport,
  desktopFileBaseUrl,
  desktopFileConnectionHeader,
  desktopFileReceiptHeader,
  desktopFileRequestHeader,
  DesktopFileError,
  type DesktopFileTransport,
} from "./DesktopFileTransport";
export { desktopFileVfsName, installDesktopFileVfs } from "./DesktopFileVfs";
