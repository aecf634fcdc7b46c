export { sanitizeMethodHtml } from "./sanitizeMethodHtml";
export { escapeHtml, printRecipe, recipePrintDocument, recipeToPlainText } from "./recipeText";
export { pickFile, pickImageFile, type PickedFile, type PickFileOptions } from "./pictures/pickFile";
export { resizeImageToJpeg, resizeImageUrlToJpeg } from "./pictures/resizeImage";
export { recompressLargeImages, type RecompressResult } from "./pictures/recompressLargeImages";
export { defaultImageMaxSize, defaultJpegQuality, type ImageResizeOptions } from "./pictures/pictureSize";
export { useCreateImage, useDeleteImage, useRecipeImages, useUpdateImage, type RecipePicture } from "./pictures/hooks";
export { parseDurationMinutes } from "./library/parseDurationMinutes";
export { RatingStars, type RatingStarsProps } from "./components/RatingStars";
