// A realistic library written into the application's own store from a
// benchmark page: the generated recipes of searchLibrary.ts (full ingredient
// lines, methods of 100 to 500 words, tags, times) with a photo each, and the
// same recipes' texts handed back for checking results without the index.
import { appDatabase, type RecipeId } from "../web/data";
import { createLibrary } from "./searchLibrary";
import type { TruthDocument } from "./searchTruth";

export interface LibraryOptions {
  /** Bytes of each photo (JPEG, 640 x 480); 0 stores none. */
  readonly photoBytes?: number;
  readonly batchSize?: number;
}

/** Camera-like JPEGs of about `bytes` each: gradients of a few hues with grain, as data addresses. */
const makePhotos = (bytes: number, kinds: number): string[] =>
  Array.from({ length: kinds }, (_, kind) => {
    const canvas = document.createElement("canvas");
    canvas.width = 640;
    canvas.height = 480;
    const context = canvas.getContext("2d")!;
    const hue = (kind * 360) / kinds;
    const gradient = context.createLinearGradient(0, 0, 640, 480);
    gradient.addColorStop(0, `hsl(${hue} 60% 65%)`);
    gradient.addColorStop(1, `hsl(${(hue + 50) % 360} 45% 30%)`);
    context.fillStyle = gradient;
    context.fillRect(0, 0, 640, 480);
    context.fillStyle = `hsl(${(hue + 180) % 360} 35% 85%)`;
    context.beginPath();
    context.ellipse(320, 250, 200, 150, 0, 0, Math.PI * 2);
    context.fill();
    const image = context.getImageData(0, 0, 640, 480);
    for (let i = 0; i < image.data.length; i += 4) {
      const grain = (Math.random() - 0.5) * 20;
      for (let c = 0; c < 3; c++) image.data[i + c] = image.data[i + c]! + grain;
    }
    context.putImageData(image, 0, 0);
    let low = 0.05;
    let high = 0.95;
    let best = "";
    for (let step = 0; step < 7; step++) {
      const quality = (low + high) / 2;
      best = canvas.toDataURL("image/jpeg", quality);
      if (((best.length - 23) * 3) / 4 > bytes) high = quality;
      else low = quality;
    }
    return best;
  });

/**
 * Writes `count` recipes, `batchSize` to a transaction, and resolves once
 * stored with each recipe's searched texts under its id.
 */
export const seedRealisticLibrary = async (count: number, { photoBytes = 12_000, batchSize = 250 }: LibraryOptions = {}): Promise<TruthDocument[]> => {
  const { recipe } = createLibrary(42);
  const photos = photoBytes > 0 ? makePhotos(photoBytes, 16) : [];
  const documents: TruthDocument[] = [];
  for (let batch = 0; batch < count; batch += batchSize) {
    const end = Math.min(count, batch + batchSize);
    await new Promise<void>((resolve, reject) => {
      const writes: Array<(options: { onComplete?: () => void }) => void> = [];
      for (let i = batch; i < end; i++) {
        const { title, method, rating, prepTime, cookTime, totalTime, lines, tags } = recipe(i);
        const created = appDatabase.insert("recipes", { title, method, rating, prepTime, cookTime, totalTime });
        if (!created.ok) return reject(new Error(`recipe ${i} was refused`));
        const id = created.value.id as RecipeId;
        documents.push({ id, title, method, url: null, prepTime, cookTime, totalTime, tags, ingredients: lines });
        // Their places, as the program's own writers give them: rows of one batch share a creation time.
        lines.forEach((item, position) => writes.push((o) => appDatabase.insert("ingredients", { recipeId: id, item, position }, o)));
        tags.forEach((tag, position) => writes.push((o) => appDatabase.insert("recipeTags", { recipeId: id, tag, position }, o)));
        if (photos.length > 0)
          writes.push((o) => appDatabase.insert("images", { relation: "recipes", relationId: id, image: photos[i % photos.length]!, sortOrder: 0 }, o));
      }
      const last = writes.pop()!;
      for (const write of writes) write({});
      last({ onComplete: resolve });
    });
  }
  return documents;
};
