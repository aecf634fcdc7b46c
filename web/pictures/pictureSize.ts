import { maxMutationSize } from "../store";

export const defaultImageMaxSize = 1920;
export const defaultJpegQuality = 0.82;
/** Stored pictures longer than this (characters of data address) are compressed again. */
export const largeImageLimit = 4_000_000;
export const secondPassImageMaxSize = 1280;
export const secondPassJpegQuality = 0.65;
/** The longest data address one write can store, with room for the row's other values. */
export const maxStoredPictureLength = maxMutationSize - 1024;

export interface ImageResizeOptions {
  readonly maxWidth?: number;
  readonly maxHeight?: number;
  readonly quality?: number;
}

interface PictureSize {
  readonly width: number;
  readonly height: number;
}

/** The size a picture is drawn at: within the limits, keeping its shape, never enlarged. */
export const scaledPictureSize = (
  natural: PictureSize,
  maxWidth = defaultImageMaxSize,
  maxHeight = defaultImageMaxSize,
): PictureSize => {
  let { width, height } = natural;
  if (width > maxWidth) {
    height = (height * maxWidth) / width;
    width = maxWidth;
  }
  if (height > maxHeight) {
    width = (width * maxHeight) / height;
    height = maxHeight;
  }
  return { width, height };
};

const extensionTypes: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  bmp: "image/bmp",
  heic: "image/heic",
};

/** The media type a picture's file name suggests; JPEG when it suggests none. */
export const imageTypeOfName = (name: string): string => {
  const dot = name.lastIndexOf(".");
  return (dot >= 0 && extensionTypes[name.slice(dot + 1).toLowerCase()]) || "image/jpeg";
};

/** The native dialog's extensions from `accept` entries: no leading dot, no media types or patterns. */
export const dialogExtensions = (accept: ReadonlyArray<string>): string[] =>
  accept.map((entry) => entry.replace(/^\./, "")).filter((entry) => !entry.includes("/") && !entry.includes("*"));

export const fileNameOfPath = (path: string): string => path.slice(path.lastIndexOf("/") + 1);

interface SortedPicture {
  readonly id: string;
  readonly sortOrder: number | null;
}

/** The two writes that swap a picture with its neighbour: [id, new sort order] pairs. */
export const swapPictureOrder = (
  pictures: ReadonlyArray<SortedPicture>,
  index: number,
  direction: -1 | 1,
): Array<[string, number]> => {
  const other = index + direction;
  const picture = pictures[index];
  const neighbour = pictures[other];
  if (!picture || !neighbour) return [];
  const own = picture.sortOrder ?? index;
  const theirs = neighbour.sortOrder ?? other;
  return [
    [picture.id, theirs],
    [neighbour.id, own],
  ];
};

/** The sort order of a picture added from the manager: after every other, at least 1. */
export const nextPictureSortOrder = (pictures: ReadonlyArray<SortedPicture>): number =>
  pictures.reduce((highest, picture) => Math.max(highest, picture.sortOrder ?? 0), 0) + 1;
