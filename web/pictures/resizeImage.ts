/**
 * Scaling and re-encoding pictures as JPEG before they are stored: in a
 * worker where the engine can draw there, else on the page's own canvas.
 */
import type { EncodeAnswer, EncodeRequest } from "./pictureEncoder.worker";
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

const resizeOnPage = async (address: string, maxWidth: number, maxHeight: number, quality: number): Promise<string> => {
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

// A photo takes 25 to 100 ms to decode, scale and encode; on the page's
// thread an import of many held the page that long for each.
let encoder: Worker | null | undefined;
let nextRequest = 0;
const waiting = new Map<number, (answer: EncodeAnswer) => void>();

const pictureEncoder = (): Worker | null => {
  if (encoder !== undefined) return encoder;
  try {
    encoder = new Worker(new URL("./pictureEncoder.worker.ts", import.meta.url), { type: "module" });
  } catch {
    return (encoder = null);
  }
  encoder.onmessage = ({ data }: MessageEvent<EncodeAnswer>) => {
    waiting.get(data.id)?.(data);
    waiting.delete(data.id);
  };
  // A worker that fails to start leaves its pictures to the page.
  encoder.onerror = () => {
    encoder?.terminate();
    encoder = null;
    for (const [id, answer] of waiting) answer({ id, unsupported: true });
    waiting.clear();
  };
  return encoder;
};

const resizeInWorker = (worker: Worker, request: Omit<EncodeRequest, "id">): Promise<EncodeAnswer> =>
  new Promise((resolve) => {
    const id = ++nextRequest;
    waiting.set(id, resolve);
    worker.postMessage({ id, ...request } satisfies EncodeRequest);
  });

export const resizeImageUrlToJpeg = async (address: string, options: ImageResizeOptions = {}): Promise<string> => {
  const { maxWidth = defaultImageMaxSize, maxHeight = defaultImageMaxSize, quality = defaultJpegQuality } = options;
  const worker = pictureEncoder();
  if (worker) {
    const answer = await resizeInWorker(worker, { address, maxWidth, maxHeight, quality });
    if ("image" in answer) return answer.image;
    if ("error" in answer) throw new Error("Failed to load image");
    // The engine cannot draw in a worker: every later picture is done here.
    if (encoder === worker) {
      worker.terminate();
      encoder = null;
    }
  }
  return resizeOnPage(address, maxWidth, maxHeight, quality);
};

const resizeImageToJpeg = async (file: Blob, options: ImageResizeOptions = {}): Promise<string> =>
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
