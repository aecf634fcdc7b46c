// Pictures scaled and stored in a real page: the store, the canvas and the
// picture operations, driven by the browser test through `window.harness`.
import { appDatabase, asRecipeId, createRecipe } from "../../../web/data";
import { createImage } from "../../../web/recipes/pictures/imageOperations";
import { recipeImagesQuery } from "../../../web/pictures/imageQueries";
import { pictureForUpload } from "../../../web/pictures/resizeImage";

/** A picture half see-through; `noisy` makes it as detailed as a sharp photo. */
const pictureOf = (width: number, height: number, type: string, noisy = false): Promise<Blob> => {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d")!;
  if (noisy) {
    const pixels = context.createImageData(width, height);
    for (let i = 0; i < pixels.data.length; i++) pixels.data[i] = i % 4 === 3 ? 255 : Math.floor(Math.random() * 256);
    context.putImageData(pixels, 0, 0);
  }
  context.fillStyle = "rgba(200, 80, 40, 0.5)";
  context.fillRect(0, 0, width / 2, height / 2);
  return new Promise((resolve) => canvas.toBlob((blob) => resolve(blob!), type));
};

// JPEG encodes on the page's own canvases: none where the engine can draw in a worker.
let pageJpegEncodes = 0;
const toDataURL = HTMLCanvasElement.prototype.toDataURL;
HTMLCanvasElement.prototype.toDataURL = function (this: HTMLCanvasElement, type?: string, quality?: number) {
  if (type === "image/jpeg") pageJpegEncodes++;
  return toDataURL.call(this, type, quality);
};

/** The picture's size, and whether its corner (see-through in the original) came out white. */
const sizeOf = (address: string) =>
  new Promise<{ width: number; height: number; whiteCorner: boolean }>((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      const canvas = document.createElement("canvas");
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context = canvas.getContext("2d")!;
      context.drawImage(image, 0, 0);
      const [red, green, blue] = context.getImageData(canvas.width - 2, canvas.height - 2, 1, 1).data;
      resolve({ width: image.naturalWidth, height: image.naturalHeight, whiteCorner: Math.min(red!, green!, blue!) > 230 });
    };
    image.onerror = reject;
    image.src = address;
  });

/** Upload as the picture controls do: scale, store; any failure stores nothing. */
const upload = async (recipeId: string, file: Blob) => {
  try {
    createImage(appDatabase, "recipes", recipeId, await pictureForUpload(file), 0);
    return "stored";
  } catch (error) {
    return `failed: ${(error as Error).message}`;
  }
};

Object.assign(window, {
  harness: {
    createRecipe: () => createRecipe(appDatabase),
    uploadPicture: async (recipeId: string, width: number, height: number, type: string, noisy = false) =>
      upload(recipeId, await pictureOf(width, height, type, noisy)),
    pageJpegEncodes: () => pageJpegEncodes,
    uploadText: (recipeId: string) => upload(recipeId, new Blob(["not a picture"], { type: "text/plain" })),
    storedPictures: async (recipeId: string) => {
      const rows = await appDatabase.loadQuery(recipeImagesQuery(appDatabase, asRecipeId(recipeId)));
      return Promise.all(
        rows.map(async (row) => {
          const image = row["image"] as string;
          return { prefix: image.slice(0, 23), ...(await sizeOf(image)) };
        }),
      );
    },
  },
});
