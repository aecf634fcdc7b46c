/** Scaling and re-encoding pictures as JPEG on the page's own canvas before they are stored. */
import {
  defaultImageMaxSize,
  defaultJpegQuality,
  maxStoredPictureLength,
  scaledPictureSize,
  secondPassImageMaxSize,
  secondPassJpegQuality,
  type ImageResizeOptions,
} from "./pictureSize";

const readAsDataUrl = (file: Blob): Promise<string> =>
  new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === "string" ? resolve(reader.result) : reject(new Error("Failed to read file")));
    reader.onerror = () => reject(new Error("Failed to read file"));
    reader.readAsDataURL(file);
  });

const loadImage = (address: string): Promise<HTMLImageElement> =>
  new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("Failed to load image"));
    image.src = address;
  });

export const resizeImageUrlToJpeg = async (address: string, options: ImageResizeOptions = {}): Promise<string> => {
  const { maxWidth = defaultImageMaxSize, maxHeight = defaultImageMaxSize, quality = defaultJpegQuality } = options;
  const image = await loadImage(address);
  const { width, height } = scaledPictureSize({ width: image.naturalWidth, height: image.naturalHeight }, maxWidth, maxHeight);
  const canvas = document.createElement("canvas");
  canvas.width = Math.trunc(width);
  canvas.height = Math.trunc(height);
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Failed to get canvas context");
  // JPEG has no transparency: see-through parts become white rather than black.
  context.fillStyle = "#fff";
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.drawImage(image, 0, 0, width, height);
  return canvas.toDataURL("image/jpeg", quality);
};

export const resizeImageToJpeg = async (file: Blob, options: ImageResizeOptions = {}): Promise<string> =>
  resizeImageUrlToJpeg(await readAsDataUrl(file), options);

/**
 * The data address an uploaded picture is stored as. A detailed photo at
 * 1920 px can come out larger than one write may be; it is then made again
 * at the second-pass size and quality rather than refused.
 */
export const pictureForUpload = async (file: Blob): Promise<string> => {
  const image = await resizeImageToJpeg(file);
  if (image.length <= maxStoredPictureLength) return image;
  return resizeImageToJpeg(file, { maxWidth: secondPassImageMaxSize, maxHeight: secondPassImageMaxSize, quality: secondPassJpegQuality });
};
