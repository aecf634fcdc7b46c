// The application itself, plus a harness through which a test stores whole recipes
// (lines and method as they could arrive from another device or an import), and moves
// the store worker's clock on where the page was built with a movable clock.
import { extendHarness } from "../appTestPage";
import { appDatabase, asRecipeId, insertIngredientLines, recipeDetailQuery, toRecipeDetail } from "../../../web/data";
import { qrReaderReady, readQrCode } from "../../../web/settings/scanner/qrReader";

export interface KitchenRecipe {
  readonly title: string;
  readonly method: string;
  readonly servings?: string;
  readonly lines: ReadonlyArray<string>;
  /** The lines placed in their order, as the editor and imports write them; else as a device from before places did. */
  readonly placed?: boolean;
  readonly totalTime?: string;
  readonly cookTime?: string;
  readonly prepTime?: string;
}

let round = 0;

extendHarness({
  /**
   * Moves the store worker's clock `millis` on; resolves once the timers due by then have
   * run and what they told the page has reached it.
   */
  moveStoreClockOn: async (millis: number) => {
    const channel = new BroadcastChannel("morvel-test-clock");
    const moved = new Promise((resolve) => (channel.onmessage = resolve));
    channel.postMessage({ moveOn: millis });
    await moved;
    channel.close();
    // The worker answers a query after every message it posted before it; a condition that
    // changes each time makes a new query.
    const asked = ++round;
    await appDatabase.loadQuery(appDatabase.createQuery((q) => q.selectFrom("recipes").select((eb) => eb.val(asked).as("round")).limit(1)));
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  },
  /** The scanner's reader on one picture. */
  readQrCode: async (picture: ImageData) => {
    await qrReaderReady();
    return readQrCode(picture);
  },
  /** The owner of the page's data. */
  owner: async () => ({ id: (await appDatabase.appOwner).id }),
  /** Resolves with the recipe's id once it and its lines are stored. */
  createRecipe: ({ title, method, servings, lines, placed, totalTime, cookTime, prepTime }: KitchenRecipe) =>
    new Promise<string>((resolve, reject) => {
      const created = appDatabase.insert("recipes", {
        title, method, rating: 0, servings: servings ?? null,
        totalTime: totalTime ?? null, cookTime: cookTime ?? null, prepTime: prepTime ?? null,
      });
      if (!created.ok) return reject(new Error("insert failed"));
      const id = created.value.id;
      if (placed) insertIngredientLines(appDatabase, asRecipeId(id), lines);
      else lines.forEach((item) => appDatabase.insert("ingredients", { recipeId: id, item }));
      appDatabase.update("recipes", { id, title }, { onComplete: () => resolve(id) });
    }),
  /** The recipe's live ingredient lines as stored here now, in the order shown. */
  storedLines: async (recipeId: string) => {
    const rows = await appDatabase.loadQuery(recipeDetailQuery(appDatabase, asRecipeId(recipeId)));
    return toRecipeDetail(rows[0])?.ingredients.map((line) => line.item) ?? null;
  },
});
