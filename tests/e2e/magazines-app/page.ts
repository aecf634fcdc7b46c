// The application itself, plus a harness that types recipes straight into its
// store, pictures included (drawn here, as the recipe sheet would store them).
import { extendHarness } from "../appTestPage";
import { allRecipeSummaries, appDatabase, type RecipeId } from "../../../web/data";

export interface TypedRecipe {
  readonly title: string;
  readonly method?: string;
  readonly rating?: number;
  readonly totalTime?: string;
  readonly lines?: ReadonlyArray<string>;
  readonly tags?: ReadonlyArray<string>;
  /** Hues of the pictures to draw. */
  readonly pictures?: ReadonlyArray<number>;
}

const picture = (hue: number): string => {
  const canvas = document.createElement("canvas");
  canvas.width = 480;
  canvas.height = 360;
  const g = canvas.getContext("2d")!;
  const gradient = g.createLinearGradient(0, 0, 480, 360);
  gradient.addColorStop(0, `hsl(${hue} 55% 62%)`);
  gradient.addColorStop(1, `hsl(${(hue + 40) % 360} 50% 32%)`);
  g.fillStyle = gradient;
  g.fillRect(0, 0, 480, 360);
  g.fillStyle = `hsl(${(hue + 180) % 360} 40% 88% / 0.8)`;
  g.beginPath();
  g.ellipse(240, 190, 150, 110, 0, 0, Math.PI * 2);
  g.fill();
  g.fillStyle = `hsl(${hue} 60% 45%)`;
  g.beginPath();
  g.ellipse(240, 190, 95, 65, 0, 0, Math.PI * 2);
  g.fill();
  return canvas.toDataURL("image/jpeg", 0.8);
};

/** Writes the recipes in one batch; resolves once stored. */
const addRecipes = (recipes: ReadonlyArray<TypedRecipe>) =>
  new Promise<string[]>((resolve, reject) => {
    const ids: string[] = [];
    const rest: Array<(options: { onComplete?: () => void }) => void> = [];
    for (const recipe of recipes) {
      const created = appDatabase.insert("recipes", {
        title: recipe.title, method: recipe.method ?? "", rating: recipe.rating ?? 0, totalTime: recipe.totalTime ?? null,
      });
      if (!created.ok) return reject(new Error("insert failed"));
      const id = created.value.id as RecipeId;
      ids.push(id);
      for (const item of recipe.lines ?? []) rest.push((o) => appDatabase.insert("ingredients", { recipeId: id, item }, o));
      for (const tag of recipe.tags ?? []) rest.push((o) => appDatabase.insert("recipeTags", { recipeId: id, tag }, o));
      (recipe.pictures ?? []).forEach((hue, sortOrder) =>
        rest.push((o) => appDatabase.insert("images", { relation: "recipes", relationId: id, image: picture(hue), sortOrder }, o)));
    }
    const last = rest.pop();
    for (const write of rest) write({});
    if (last) last({ onComplete: () => resolve(ids) });
    else appDatabase.update("recipes", { id: ids[0] as RecipeId, rating: recipes[0]?.rating ?? 0 }, { onComplete: () => resolve(ids) });
  });

extendHarness({
  addRecipes,
  /** Resolves once the in-memory library holds `count` recipes. */
  waitForLibrary: async (count: number) => {
    while (allRecipeSummaries().length < count) await new Promise((resolve) => setTimeout(resolve, 20));
  },
});
