export {
  droppedFilePath, filesDroppedOnWindow, hearDroppedFiles, pickFile, pickImageFile, readDroppedFile, type PickedFile,
  type PickFileOptions,
} from "./pickFile";
export { fileNameOfPath } from "./pictureSize";
export { pictureForUpload, resizeImageToJpeg, resizeImageUrlToJpeg } from "./resizeImage";
export { recompressLargeImages, type RecompressResult } from "./recompressLargeImages";
export { defaultImageMaxSize, defaultJpegQuality, nextPictureSortOrder, swapPictureOrder, type ImageResizeOptions } from "./pictureSize";
export { recipeImagesQuery } from "./imageQueries";
