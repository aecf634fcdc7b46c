// What a cook sees of real recipes no one on the project wrote: each recipe's ingredient lines
// sent to a grocery list (the merged items, aisle by aisle), every line scaled to twice and
// half the servings, and the ingredient chips of each step, as cook mode shows them.
//
// The recipes come from recipe web pages, read by the program's own importer: a folder of
// saved pages (.html or .testhtml), such as the test pages of the Debian source package
// python-recipe-scrapers 14.32.1 (tests/test_data; not committed here, they are the sites'
// own pages). A JSON file of recipes ({ title, servings, ingredients: string[], instructions }[])
// is read as it is.
//
// Run: npx tsx bench/grocery-real-recipes.ts PAGES-DIR|RECIPES.json [--out FILE] [--only a,b]
// Run the same script over another checkout and `diff` the two outputs to see what changed.
import { readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { JSDOM } from "jsdom";

// The importer and cook mode read pages and methods with the browser's HTML parser.
const { window } = new JSDOM("");
Object.assign(globalThis, { DOMParser: window.DOMParser, Node: window.Node });

const { extractRecipeFromHtml } = await import("../web/import/extraction/extractRecipeFromHtml");
const { addRecipeIngredientsToList } = await import("../web/grocery/groceryOperations");
const { aggregateGroceryItems } = await import("../web/grocery/mergedView");
const { classifyAisle } = await import("../web/grocery/aisles/classifyAisle");
const { cookModelOf, ingredientChipText } = await import("../web/cook/cookModel");
const { scaleIngredientLine } = await import("../web/cook/servings");

interface Recipe {
  readonly source: string;
  readonly title: string;
  readonly servings?: string | null;
  readonly ingredients: readonly string[];
  readonly instructions: string;
}

const args = process.argv.slice(2);
const option = (name: string) => {
  const at = args.indexOf(name);
  return at === -1 ? undefined : args[at + 1];
};
const input = args.find((arg, index) => !arg.startsWith("--") && !["--out", "--only"].includes(args[index - 1] ?? ""));
if (!input) {
  console.error("Usage: npx tsx bench/grocery-real-recipes.ts PAGES-DIR|RECIPES.json [--out FILE] [--only a,b]");
  process.exit(2);
}
const only = option("--only")?.split(",");

const readRecipes = (path: string): Recipe[] => {
  if (!statSync(path).isDirectory()) {
    const listed = JSON.parse(readFileSync(path, "utf8")) as Array<Omit<Recipe, "source"> & { source?: string }>;
    return listed.map((recipe, index) => ({ source: recipe.source ?? String(index + 1), ...recipe }));
  }
  const recipes: Recipe[] = [];
  for (const file of readdirSync(path).filter((name) => /\.(?:test)?html?$/.test(name)).sort()) {
    const source = file.replace(/\.(?:test)?html?$/, "");
    if (only && !only.includes(source)) continue;
    const result = extractRecipeFromHtml(readFileSync(join(path, file), "utf8"));
    if (!result.success || result.data.ingredients.length === 0) continue;
    const { title, servings, ingredients, instructions } = result.data;
    recipes.push({ source, title, servings, ingredients, instructions });
  }
  return recipes;
};

const listId = "AAAAAAAAAAAAAAAAAAAAAA";

/** The merged list of one recipe's lines, as the grocery screen shows it. */
const groceryList = (recipe: Recipe): string[] => {
  const rows: Array<Record<string, unknown>> = [];
  const store = {
    insert: (_table: string, values: Record<string, unknown>) => {
      rows.push({ id: String(rows.length), ...values });
      return { ok: true, value: { id: String(rows.length) } };
    },
  };
  addRecipeIngredientsToList(
    store as never, classifyAisle, listId, "recipe", recipe.title, recipe.ingredients.map((item) => ({ item })),
  );
  // As the list's query orders them: by aisle, then by item, comparing character codes.
  const byCode = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
  const sorted = rows
    .map((row) => ({ ...row, isChecked: false }) as never as { aisle: string; item: string })
    .sort((a, b) => byCode(a.aisle, b.aisle) || byCode(a.item, b.item));
  return aggregateGroceryItems(sorted as never, classifyAisle)
    .map((item) => `${item.aisle} | ${item.displayName}${item.totalQuantity ? ` | ${item.totalQuantity}` : ""}`);
};

const cookMode = (recipe: Recipe): { scaled: string[]; chips: string[] } => {
  const detail = {
    id: "recipe", title: recipe.title, method: recipe.instructions, servings: recipe.servings ?? null,
    ingredients: recipe.ingredients.map((item, index) => ({ id: `i${index}`, item })),
  };
  const model = cookModelOf(detail as never);
  const base = model.baseServings || 4;
  const scaled = recipe.ingredients.map((line) =>
    `${line}  ×2→ ${scaleIngredientLine(line, base, base * 2)}  ×½→ ${scaleIngredientLine(line, base * 2, base)}`);
  const chips = model.mentions.flatMap((mentions, step) =>
    mentions.length === 0 ? [] : [`step ${step + 1}: ${mentions.map((mention) => `[${ingredientChipText(mention, true, 1)}]`).join(" ")}`]);
  return { scaled, chips };
};

const recipes = readRecipes(input);
const out: string[] = [];
let items = 0;
let lines = 0;
for (const recipe of recipes) {
  const list = groceryList(recipe);
  const { scaled, chips } = cookMode(recipe);
  items += list.length;
  lines += recipe.ingredients.length;
  out.push(`## ${recipe.source}: ${recipe.title} (servings: ${recipe.servings ?? "none"})`, "### grocery list", ...list,
    "### lines scaled", ...scaled, "### chips", ...chips, "");
}
out.unshift(`# ${recipes.length} recipes, ${lines} ingredient lines, ${items} grocery items`, "");
const target = option("--out");
if (target) writeFileSync(target, out.join("\n"));
else console.log(out.join("\n"));
console.error(`${recipes.length} recipes, ${lines} lines, ${items} grocery items${target ? ` written to ${target}` : ""}`);
