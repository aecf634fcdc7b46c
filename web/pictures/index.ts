export { pickFile, pickImageFile, type PickedFile, type PickFileOptions } from "./pickFile";
export { pictureForUpload, resizeImageToJpeg, resizeImageUrlToJpeg } from "./resizeImage";
export { recompressLargeImages, type RecompressResult } from "./recompressLargeImages";
export { defaultImageMaxSize, defaultJpegQuality, nextPictureSortOrder, swapPictureOrder, type ImageResizeOptions } from "./pictureSize";
export { recipeImagesQuery } from "./imageQueries";
