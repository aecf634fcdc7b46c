// The application itself, plus a harness through which tests read back what an
// import stored (no screen shows a recipe's method, tags and pictures together yet).
import { gzipSync, strToU8, zipSync, type Zippable } from "fflate";
import { extendHarness } from "../appTestPage";
import { allRecipeSummaries, appDatabase, hasUnsavedEdits, recipeDetailQuery, toRecipeDetail, type RecipeId } from "../../../web/data";

export interface StoredRecipe {
  readonly title: string;
  readonly rating: number;
  readonly method: string;
  readonly url: string | null;
  readonly ingredients: string[];
  readonly tags: string[];
  /** The first characters of each picture's data address, and its length. */
  readonly images: { readonly head: string; readonly length: number; readonly sortOrder: number | null }[];
}

const storedRecipes = async (): Promise<StoredRecipe[]> => {
  const details = await Promise.all(
    allRecipeSummaries().map(async (summary) =>
      toRecipeDetail((await appDatabase.loadQuery(recipeDetailQuery(appDatabase, summary.id as RecipeId)))[0]),
    ),
  );
  return details
    .flatMap((detail) => (detail ? [detail] : []))
    .map((detail) => ({
      title: detail.title,
      rating: detail.rating,
      method: detail.method,
      url: detail.url,
      ingredients: detail.ingredients.map((line) => line.item),
      tags: detail.tags.map((tag) => tag.tag),
      images: detail.images.map((image) => ({ head: image.image.slice(0, 23), length: image.image.length, sortOrder: image.sortOrder })),
    }))
    .sort((a, b) => a.title.localeCompare(b.title));
};

/** What the database holds, counted in the worker (not through the screens' summaries). */
export interface StoredCounts {
  readonly recipes: number;
  /** Recipes stored without their ingredient lines or their photo: half a recipe. */
  readonly withoutLines: number;
  readonly withoutPhoto: number;
  readonly lines: number;
}

let countRound = 0;
const storedCounts = async (): Promise<StoredCounts> => {
  // A condition that changes each time makes a new query, answered from the database.
  const round = ++countRound;
  const [row] = await appDatabase.loadQuery(
    appDatabase.createQuery((q) =>
      q
        .selectFrom("recipes")
        .select((eb) => [
          eb.fn.countAll<number>().as("recipes"),
          eb.fn
            .sum<number>(
              eb
                .case()
                .when(eb.not(eb.exists(eb.selectFrom("ingredients").select("id").whereRef("ingredients.recipeId", "=", "recipes.id"))))
                .then(1)
                .else(0)
                .end(),
            )
            .as("withoutLines"),
          eb.fn
            .sum<number>(
              eb
                .case()
                .when(eb.not(eb.exists(eb.selectFrom("images").select("id").whereRef("images.relationId", "=", "recipes.id"))))
                .then(1)
                .else(0)
                .end(),
            )
            .as("withoutPhoto"),
          eb.selectFrom("ingredients").select(eb.fn.countAll<number>().as("n")).as("lines"),
          eb.val(round).as("round"),
        ]),
    ),
  );
  return {
    recipes: Number(row?.["recipes"] ?? 0),
    withoutLines: Number(row?.["withoutLines"] ?? 0),
    withoutPhoto: Number(row?.["withoutPhoto"] ?? 0),
    lines: Number(row?.["lines"] ?? 0),
  };
};

/** A JPEG photo drawn by the page, as base64. */
const photo = (hue: number): string => {
  const canvas = document.createElement("canvas");
  canvas.width = 640;
  canvas.height = 480;
  const context = canvas.getContext("2d")!;
  const gradient = context.createLinearGradient(0, 0, 640, 480);
  gradient.addColorStop(0, `hsl(${hue} 70% 60%)`);
  gradient.addColorStop(1, `hsl(${(hue + 60) % 360} 60% 35%)`);
  context.fillStyle = gradient;
  context.fillRect(0, 0, 640, 480);
  return canvas.toDataURL("image/jpeg", 0.85).split(",")[1]!;
};

/** An export file of `count` recipes, each with 8 numbered lines, 2 tags and a photo (unless left out), as the other manager writes it. */
const exportFile = (count: number, name = "Library.paprikarecipes", { photos: withPhotos = true } = {}): File => {
  const photos = withPhotos ? Array.from({ length: 12 }, (_, i) => photo(i * 30)) : [];
  const files: Zippable = {};
  for (let i = 1; i <= count; i++) {
    const recipe = {
      uid: `R-${i}`,
      name: `Recipe ${String(i).padStart(4, "0")}`,
      rating: i % 6,
      categories: ["Imported", `Batch ${Math.ceil(i / 25)}`],
      ingredients: Array.from({ length: 8 }, (_, n) => `${n + 1} g ingredient ${n + 1}`).join("\n"),
      directions: "Mix.\nBake.",
      ...(withPhotos ? { photo_data: photos[i % photos.length] } : {}),
    };
    // At the fastest level: the page compresses each recipe with its photo, at the default level an eighth of its time in the import test.
    files[`${recipe.name}.paprikarecipe`] = [gzipSync(strToU8(JSON.stringify(recipe)), { level: 1 }), { level: 0 }];
  }
  return new File([zipSync(files)], name);
};

/** Hands a file to the open import dialog the way dropping it does. */
const dropOnImportDialog = (file: File): boolean => {
  const zone = document.querySelector('[data-testid="import-drop-zone"]');
  if (!zone) return false;
  const transfer = new DataTransfer();
  transfer.items.add(file);
  zone.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: transfer }));
  return true;
};

extendHarness({
  storedRecipes,
  storedCounts,
  exportFile,
  dropOnImportDialog,
  recipeCount: () => allRecipeSummaries().length,
  unsavedEdits: () => hasUnsavedEdits(),
});
