/// <reference lib="webworker" />
// Scales and re-encodes pictures as JPEG off the page's thread, where the
// engine can draw in a worker. A request the worker cannot serve is answered
// `unsupported`, and the page then does it itself.
import { base64ToBytes } from "../shell";
import { scaledPictureSize } from "./pictureSize";

export interface EncodeRequest {
  readonly id: number;
  readonly address: string;
  readonly maxWidth: number;
  readonly maxHeight: number;
  readonly quality: number;
}

export type EncodeAnswer =
  | { readonly id: number; readonly image: string }
  | { readonly id: number; readonly error: string }
  | { readonly id: number; readonly unsupported: true };

const scope = self as unknown as DedicatedWorkerGlobalScope;

const canDraw = (() => {
  try {
    return typeof createImageBitmap === "function" && typeof OffscreenCanvas === "function" && new OffscreenCanvas(1, 1).getContext("2d") !== null;
  } catch {
    return false;
  }
})();

/** The picture of a data address; read here rather than fetched, which a page's rules may forbid. */
const pictureOf = async (address: string): Promise<Blob> => {
  const inline = /^data:([^;,]*)(;base64)?,/.exec(address);
  if (!inline) return (await fetch(address)).blob();
  const body = address.slice(inline[0].length);
  // Copied in a plain loop: mapping the string through Uint8Array.from took 35-50 ms for a 150 KB photo.
  const bytes = inline[2] ? base64ToBytes(body) : new TextEncoder().encode(decodeURIComponent(body));
  return new Blob([bytes], { type: inline[1] || "application/octet-stream" });
};

const encode = async ({ address, maxWidth, maxHeight, quality }: EncodeRequest): Promise<string> => {
  const source = await pictureOf(address);
  const bitmap = await createImageBitmap(source);
  try {
    const { width, height } = scaledPictureSize({ width: bitmap.width, height: bitmap.height }, maxWidth, maxHeight);
    const canvas = new OffscreenCanvas(Math.trunc(width), Math.trunc(height));
    const context = canvas.getContext("2d");
    if (!context) throw new Error("Failed to get canvas context");
    // JPEG has no transparency: see-through parts become white rather than black.
    context.fillStyle = "#fff";
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.drawImage(bitmap, 0, 0, width, height);
    const jpeg = await canvas.convertToBlob({ type: "image/jpeg", quality });
    return new FileReaderSync().readAsDataURL(jpeg);
  } finally {
    bitmap.close();
  }
};

scope.onmessage = async ({ data }: MessageEvent<EncodeRequest>) => {
  if (!canDraw) return scope.postMessage({ id: data.id, unsupported: true } satisfies EncodeAnswer);
  try {
    scope.postMessage({ id: data.id, image: await encode(data) } satisfies EncodeAnswer);
  } catch (error) {
    scope.postMessage({ id: data.id, error: error instanceof Error ? error.message : String(error) } satisfies EncodeAnswer);
  }
};
