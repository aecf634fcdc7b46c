// Export files as the other recipe manager writes them, made for the import tests and benchmark.
import { gzipSync, strToU8, zipSync, type Zippable } from "fflate";

export interface PaprikaFields {
  readonly name: string;
  readonly rating?: number;
  readonly categories?: string[];
  readonly ingredients?: string;
  readonly directions?: string;
  readonly photoBase64?: string;
}

export const paprikaRecipe = ({ name, rating = 0, categories = [], ingredients = "", directions = "", photoBase64 }: PaprikaFields) =>
  gzipSync(
    strToU8(
      JSON.stringify({
        uid: name.toUpperCase().replace(/\W+/g, "-"),
        name,
        rating,
        categories,
        ingredients,
        directions,
        source_url: "",
        ...(photoBase64 ? { photo_data: photoBase64 } : {}),
      }),
    ),
  );

export const zipFiles = (files: Zippable): Buffer => Buffer.from(zipSync(files, { level: 0 }));
