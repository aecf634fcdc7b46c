// The application with its database worker watched (../workerTrace), plus the
// recipes harness, and a picture for a recipe: a test can tell the queries of
// a sheet restored at start from the rest of the worker's work.
import "../workerTrace/pageTrace";
import "../recipes-app/page";
import { extendHarness } from "../appTestPage";
import { appDatabase, asRecipeId, getRecipeSummary } from "../../../web/data";
import { workerTrace } from "../workerTrace/pageTrace";

/** A small photo-like JPEG. */
const picture = () => {
  const canvas = document.createElement("canvas");
  canvas.width = 64;
  canvas.height = 48;
  const context = canvas.getContext("2d")!;
  context.fillStyle = "#c86432";
  context.fillRect(0, 0, 64, 48);
  return canvas.toDataURL("image/jpeg", 0.8);
};

extendHarness({
  workerTrace,
  titleOf: (recipeId: string) => getRecipeSummary(asRecipeId(recipeId))?.title,
  /** Gives the recipe a picture; resolves once stored. */
  addPicture: (recipeId: string) =>
    new Promise<void>((resolve, reject) => {
      const created = appDatabase.insert("images", { relation: "recipes", relationId: recipeId, image: picture(), sortOrder: 0 }, { onComplete: resolve });
      if (!created.ok) reject(new Error("insert failed"));
    }),
});
