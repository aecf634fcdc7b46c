// A new recipe in the real window, typed into as a user would, the window closed each way
// a user closes it, and the recipe read back from the database file once the program has
// ended.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { geometry, xdotool, type Display } from "./harness";
import { pageHelpers } from "./pageHelpers";

const helpers = pageHelpers("recipe://failed");

export type Field = "title" | "method";

/** The page's events of the script below: it failed, and the recipe is ready for keys (with its id). */
export const recipeFailed = "recipe://failed";
export const recipeReady = "recipe://ready";

/**
 * The page script that opens a new recipe and puts the caret in `field` with its text
 * selected, then says the recipe's id. `before` runs first (once the page is up), `extra`
 * once the field is ready; both may use `emit`, `wait` and `sleep`.
 */
export const newRecipeScript = (field: Field, extra = "", before = "") => `${helpers} run(async () => {
  ${before}
  // A start shows again the recipe shown last, whose title may be "New Recipe" too: the
  // new recipe's field must not be taken for its own.
  await wait(() => document.querySelector('[data-slot="page-layout"]'));
  location.hash = "#/recipes";
  await wait(() => !document.querySelector('[data-slot="sheet-content"]'));
  (await wait(() => byText("button", "Add Recipe"))).click();
  await wait(() => titleField()?.value === "New Recipe");
  const id = new URLSearchParams(location.hash.split("?")[1]).get("recipeId");
  const field = await wait(${field === "title" ? "titleField" : "methodField"});
  // Once the sheet has slid in, so the keys land in the field.
  await wait(() => document.querySelector('[data-slot="sheet-content"]').getAnimations().every((a) => a.playState === "finished"));
  field.focus();
  ${field === "title" ? "field.select();" : ""}
  ${extra}
  await wait(() => document.activeElement === field);
  await emit("${recipeReady}", id);
});`;

/**
 * Page script: each key holds the page's thread `ms`, as on a loaded machine (the window's
 * keystroke took 406 ms at the median at a load of 47-50): the keys typed after it wait in
 * the window.
 */
export const holdEachKey = (ms: number) => `
  window.addEventListener("keydown", () => { const end = performance.now() + ${ms}; while (performance.now() < end); }, true);`;

/** The window's ✕, at the left of the buttons over the page's top left corner. */
const clickClose = async (display: Display, window: string) => {
  const g = await geometry(display, window);
  const frame = (g.width - 1200) / 2;
  await xdotool(display, "mousemove", String(g.x + frame + 20), String(g.y + frame + 19), "click", "1");
};

/** Each way of closing the window, with a word for it that a key press can type. */
export const closeWays = [
  ["Ctrl+Q", "ctrlq", (display: Display) => xdotool(display, "key", "ctrl+q")],
  ["its ✕", "cross", clickClose],
  ["the window manager (Alt+F4)", "altf4", (display: Display) => xdotool(display, "key", "alt+F4")],
] as const;

/** Types `text` into the window as a user would, key by key. */
export const typeInto = (display: Display, text: string) => xdotool(display, "type", "--delay", "15", text);

/** A recipe's title and method (as text) as the database file holds them once the program has ended. */
export const storedRecipe = (display: Display, id: string) => {
  const folder = path.join(display.home, ".local/share/app.morvel.desktop/Darvo");
  const copy = mkdtempSync(path.join(os.tmpdir(), "morvel-recipe-"));
  try {
    // A copy: the sqlite3 program would fold the log into the original.
    for (const suffix of ["", "-wal"]) {
      const file = path.join(folder, `darvo1.db${suffix}`);
      if (existsSync(file)) copyFileSync(file, path.join(copy, `darvo1.db${suffix}`));
    }
    const out = execFileSync("sqlite3", [
      "-json", path.join(copy, "darvo1.db"), `select title, method from recipes where id = '${id.replace(/'/g, "")}'`,
    ]).toString();
    const [row] = (out.trim() ? JSON.parse(out) : []) as Array<{ title: string; method: string | null }>;
    return { title: row?.title, method: (row?.method ?? "").replace(/<[^>]*>/g, "") };
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
};
