export {
  droppedFilePath,
  pickFile,
  pickImageFile,
  readDroppedFile,
  takeDroppedFiles,
  type PickedFile,
} from "./pickFile";
export { fileNameOfPath } from "./pictureSize";
export { pictureForUpload, resizeImageUrlToJpeg } from "./resizeImage";
export { recompressLargeImages } from "./recompressLargeImages";
export { nextPictureSortOrder, swapPictureOrder } from "./pictureSize";
