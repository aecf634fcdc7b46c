// The application itself, plus a harness through which a test stores whole recipes
// (lines and method as they could arrive from another device or an import).
import { extendHarness } from "../appTestPage";
import { appDatabase } from "../../../web/data";
import { qrReaderReady, readQrCode } from "../../../web/settings/scanner/qrReader";

export interface KitchenRecipe {
  readonly title: string;
  readonly method: string;
  readonly servings?: string;
  readonly lines: ReadonlyArray<string>;
  readonly totalTime?: string;
  readonly cookTime?: string;
  readonly prepTime?: string;
}

extendHarness({
  /** The scanner's reader on one picture. */
  readQrCode: async (picture: ImageData) => {
    await qrReaderReady();
    return readQrCode(picture);
  },
  /** Resolves with the recipe's id once it and its lines are stored. */
  createRecipe: ({ title, method, servings, lines, totalTime, cookTime, prepTime }: KitchenRecipe) =>
    new Promise<string>((resolve, reject) => {
      const created = appDatabase.insert("recipes", {
        title, method, rating: 0, servings: servings ?? null,
        totalTime: totalTime ?? null, cookTime: cookTime ?? null, prepTime: prepTime ?? null,
      });
      if (!created.ok) return reject(new Error("insert failed"));
      const id = created.value.id;
      lines.forEach((item) => appDatabase.insert("ingredients", { recipeId: id, item }));
      appDatabase.update("recipes", { id, title }, { onComplete: () => resolve(id) });
    }),
});
