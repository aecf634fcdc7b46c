/** Brings stored pictures over the large-picture limit down, one at a time. */
import { appDatabase, type AppDatabase } from "../data";
import { String as StringType } from "../store";
import { largeImagesQuery } from "./imageQueries";
import { largeImageLimit, secondPassImageMaxSize, secondPassJpegQuality } from "./pictureSize";
import { resizeImageUrlToJpeg } from "./resizeImage";

interface RecompressResult {
  readonly total: number;
  readonly recompressed: number;
  readonly failed: number;
}

export const recompressLargeImages = async (
  onProgress?: (done: number, total: number) => void,
  db: Pick<AppDatabase, "createQuery" | "loadQuery" | "insert" | "update"> = appDatabase,
): Promise<RecompressResult> => {
  const rows = await db.loadQuery(largeImagesQuery(db));
  const total = rows.length;
  let recompressed = 0;
  let failed = 0;
  for (const [index, row] of rows.entries()) {
    try {
      const stored = row["image"] as string;
      let image = await resizeImageUrlToJpeg(stored);
      if (image.length > largeImageLimit)
        image = await resizeImageUrlToJpeg(stored, {
          maxWidth: secondPassImageMaxSize,
          maxHeight: secondPassImageMaxSize,
          quality: secondPassJpegQuality,
        });
      const accepted = StringType.is(image) && db.update("images", { id: row["id"] as never, image }).ok;
      if (accepted) recompressed++;
      else failed++;
    } catch {
      failed++;
    }
    onProgress?.(index + 1, total);
  }
  return { total, recompressed, failed };
};
