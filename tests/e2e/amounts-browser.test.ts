/**
 * Amounts and times as a cook meets them, in headless Chromium on a phone-sized window:
 * a recipe for 4 cooked for 8 shows every amount of its lines scaled where it stands (both
 * ends of a range, a whole number and a fraction, an equivalent after a slash or in
 * brackets) while a can's size stays, and a step that only says "back" shows no ingredient;
 * a recipe whose times read "PTundefinedM" is no "Quick & Easy" recipe. Real lines whose amount
 * stands later in the line are scaled too, as are decimal commas (written with their comma) and
 * rough totals; chips show the line's own words once and only on what is the ingredient; and four
 * recipes of real lines sent to one list are shopped from as a cook reads them.
 * Screenshots go to MORVEL_SCREENSHOTS when set.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { keepRelayLocal, launchAppProfile, recordOutside, recordPageErrors } from "./appBrowser";
import { serveAppPage } from "./appPageServer";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";
import type { KitchenRecipe } from "./kitchen-app/page";

let served: ServedPage;
let profile: string;
let context: BrowserContext;
const pageErrors: string[] = [];
const outside: string[] = [];
const shots = process.env["MORVEL_SCREENSHOTS"];

interface Harness {
  createRecipe(recipe: KitchenRecipe): Promise<string>;
}
const call = harnessCaller<Harness>();

beforeAll(async () => {
  served = await serveAppPage(path.join(import.meta.dirname, "kitchen-app"));
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-amounts-"));
  context = await launchAppProfile(profile, { viewport: { width: 390, height: 844 }, hasTouch: true });
  await keepRelayLocal(context);
  recordOutside(context, [served.origin], outside);
}, 300_000);

afterAll(async () => {
  await context?.close();
  await served?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

const openPage = async (route: string): Promise<Page> => {
  const page = await context.newPage();
  recordPageErrors(page, pageErrors);
  await page.goto(`${served.origin}${route}`);
  return page;
};

// Generous: on a busy machine the page's first answer can take seconds.
const slow = { timeout: 20_000 };

describe("amounts and times", () => {
  it("scales every amount of a line from 4 to 8 servings in cook mode, keeping a can's size", async () => {
    const page = await openPage("/recipes");
    const id = await call(page, "createRecipe", {
      title: "Yeasted tomato pie",
      servings: "4",
      lines: [
        "1/4-1/2 cup milk",
        "2 and 1/4 teaspoons (7 g) dried yeast",
        "2 to 3 tbsp soy sauce",
        "60 g/2¼ oz cornflour",
        "⅓ cup (80 ml) cream",
        "1 cup (5 oz/142 g) flour",
        "1½ (28 oz) cans tomatoes",
        "1 can black beans",
        "Salt to taste",
      ],
      method: "<ol><li>Warm the milk and stir in the yeast.</li><li>Mix the flour, cornflour and cream.</li>"
        + "<li>Add the tomatoes, black beans and soy sauce, then salt.</li><li>Put back into the oven.</li></ol>",
    });
    await page.goto(`${served.origin}/recipes?recipeId=${id}`);
    await page.getByRole("button", { name: "Cook", exact: true }).click();
    const shownStep = page.locator('[data-slot="step-page"][aria-hidden="false"]');
    await expect.poll(() => shownStep.textContent(), slow).toContain("Step 1 of 4");

    await page.locator('[data-slot="cook-mode"]').getByRole("button", { name: "Ingredients", exact: true }).click();
    const panel = page.locator('[data-slot="ingredient-panel"]');
    await expect.poll(() => panel.isVisible(), slow).toBe(true);
    for (let i = 0; i < 4; i++) await panel.getByRole("button", { name: "Increase servings" }).click();
    await expect.poll(() => panel.textContent()).toContain("4x → 8x");
    const lines = await panel.locator("li").allTextContents();
    expect(lines).toEqual(expect.arrayContaining([
      "1/2-1 cup milk",
      "4 1/2 teaspoons (14 g) dried yeast",
      "4 to 6 tbsp soy sauce",
      "120 g/4½ oz cornflour",
      "⅔ cup (160 ml) cream",
      "2 cups (10 oz/284 g) flour",
      "3 (28 oz) cans tomatoes",
      "2 cans black beans",
      "Salt to taste",
    ]));
    expect(lines).toHaveLength(9);
    // The sheet has finished sliding in.
    await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"));
    if (shots) await page.screenshot({ path: path.join(shots, "cook-scaled-panel-390.png") });
    await page.getByRole("dialog", { name: "Ingredients" }).getByRole("button", { name: "Close" }).click();
    await expect.poll(() => panel.isVisible()).toBe(false);
    // The step's chip shows the same scaled range as the panel.
    expect(await shownStep.locator('[data-slot="ingredient-chip"]').allTextContents()).toEqual(["1/2-1 cup milk", "4 1/2 teaspoons yeast"]);

    // On a wide window the same lines stand in a column beside the step.
    if (shots) {
      await page.setViewportSize({ width: 1200, height: 800 });
      await page.locator('[data-slot="cook-mode"]').getByRole("button", { name: "Ingredients", exact: true }).click();
      await expect.poll(() => panel.isVisible(), slow).toBe(true);
      while (!(await panel.textContent())?.includes("4x → 8x")) await panel.getByRole("button", { name: "Increase servings" }).click();
      expect(await panel.textContent()).toContain("3 (28 oz) cans tomatoes");
      await page.screenshot({ path: path.join(shots, "cook-scaled-panel-1200.png") });
      await page.locator('[data-slot="cook-mode"]').getByRole("button", { name: "Ingredients", exact: true }).click();
      await expect.poll(() => panel.isVisible()).toBe(false);
      await page.setViewportSize({ width: 390, height: 844 });
    }

    // "back" is no near spelling of black beans: the last step names no ingredient.
    for (let step = 2; step <= 4; step++) {
      await page.getByRole("button", { name: "Next" }).click();
      await expect.poll(() => shownStep.textContent(), slow).toContain(`Step ${step} of 4`);
    }
    expect(await shownStep.textContent()).toContain("Put back into the oven.");
    expect(await shownStep.locator('[data-slot="ingredient-chip"]').count()).toBe(0);

    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
    await page.close();
  });

  it("halves real lines wherever their amount stands, and chips show the line's own amount once", async () => {
    const page = await openPage("/recipes");
    const id = await call(page, "createRecipe", {
      title: "Pumpkin custard",
      servings: "4",
      lines: [
        "Juice of 1 lime", "2 lemons", "One 15-ounce (425g) can pumpkin", "1 egg, beaten with 2 tbsp cold water",
        "6 cloves garlic, minced", "1 cup plus 1 tablespoon olive oil", "1 cup heavy whipping cream", "1/2 cup applesauce",
        "⅛ teaspoon salt",
      ],
      method: "<ol><li>Heat the olive oil and fry the garlic.</li>"
        + "<li>Stir in the pumpkin and the applesauce, then the cream, while whisking.</li>"
        + "<li>Squeeze the lemon and the lime over it; add the salt.</li>"
        + "<li>Brush with the egg and drizzle with olive oil. Top with sliced apples.</li></ol>",
    });
    await page.goto(`${served.origin}/recipes?recipeId=${id}`);
    await page.getByRole("button", { name: "Cook", exact: true }).click();
    const shownStep = page.locator('[data-slot="step-page"][aria-hidden="false"]');
    const chips = () => shownStep.locator('[data-slot="ingredient-chip"]').allTextContents();
    const chipsOfSteps: string[][] = [];
    for (let step = 1; step <= 4; step++) {
      await expect.poll(() => shownStep.textContent(), slow).toContain(`Step ${step} of 4`);
      chipsOfSteps.push(await chips());
      if (step < 4) await page.getByRole("button", { name: "Next" }).click();
    }
    // No chip on 'whisking' or 'apples', the oil's amount only where it is first named.
    expect(chipsOfSteps).toEqual([
      ["1 cup plus 1 tablespoon olive oil", "6 cloves garlic"],
      ["One 15-ounce (425g) can pumpkin", "1/2 cup applesauce", "1 cup cream"],
      ["2 × lemon", "lime", "⅛ teaspoon salt"],
      ["1 egg", "olive oil"],
    ]);

    await page.locator('[data-slot="cook-mode"]').getByRole("button", { name: "Ingredients", exact: true }).click();
    const panel = page.locator('[data-slot="ingredient-panel"]');
    await expect.poll(() => panel.isVisible(), slow).toBe(true);
    for (let i = 0; i < 2; i++) await panel.getByRole("button", { name: "Decrease servings" }).click();
    await expect.poll(() => panel.textContent()).toContain("4x → 2x");
    expect((await panel.locator("li").allTextContents()).sort()).toEqual([
      "½ cup plus ½ tablespoon olive oil", "3 cloves garlic, minced", "½ 15-ounce (425g) can pumpkin", "1/4 cup applesauce",
      "½ cup heavy whipping cream", "Juice of ½ lime", "1/16 teaspoon salt", "½ egg, beaten with 1 tbsp cold water", "1 lemon",
    ].sort());
    await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"));
    if (shots) await page.screenshot({ path: path.join(shots, "cook-halved-panel-390.png") });
    await page.getByRole("dialog", { name: "Ingredients" }).getByRole("button", { name: "Close" }).click();
    await expect.poll(() => panel.isVisible()).toBe(false);
    await page.getByRole("tab", { name: "Go to step 3" }).click();
    await expect.poll(() => shownStep.textContent(), slow).toContain("Step 3 of 4");
    expect(await chips()).toEqual(["1 lemon", "lime", "1/16 teaspoon salt"]);
    if (shots) {
      await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"));
      await page.screenshot({ path: path.join(shots, "cook-halved-step-390.png") });
      await page.setViewportSize({ width: 1200, height: 800 });
      await page.screenshot({ path: path.join(shots, "cook-halved-step-1200.png") });
      await page.setViewportSize({ width: 390, height: 844 });
    }

    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
    await page.close();
  });

  it("scales decimal commas and rough totals with the line, and chips only what is the ingredient", async () => {
    const page = await openPage("/recipes");
    const id = await call(page, "createRecipe", {
      title: "Gemüsesuppe mit Kylling",
      servings: "4",
      lines: [
        "1,1 l Gemüsebouillon", "1,3 kg hel kylling", "vanille-extract 1,5tl", "Fragole 1,1 kg",
        "1 1/4 cups all-purpose or plain flour, ((6.3oz | 180g))", "Juice of 1 lemon (approx. ¼ cup lemon juice)",
        "Vinegar, ~15 g", "1 tiny pinch salt", "1/3 cup coarse sparkling sugar", "8 ounces cream cheese, softened",
        "1/2 cup Italian vinaigrette", "115g Sourdough Croissant Dough:", "1/4 tsp. freshly cracked pepper",
        "To serve: lots of pan-fried tofu cubes, almonds, scallions and chive flowers",
      ],
      method: "<ol><li>Bake the flour until the topping looks like coarse meal.</li>"
        + "<li>To make the frosting, cream 8 ounces cream cheese and the sugar together.</li>"
        + "<li>115g Sourdough Croissant Dough: roll it out. Serve with the Italian Chopped Salad.</li>"
        + "<li>Season with salt and freshly cracked black pepper. Garnish with lots of scallions.</li></ol>",
    });
    await page.goto(`${served.origin}/recipes?recipeId=${id}`);
    await page.getByRole("button", { name: "Cook", exact: true }).click();
    const shownStep = page.locator('[data-slot="step-page"][aria-hidden="false"]');
    const chipsOfSteps: string[][] = [];
    for (let step = 1; step <= 4; step++) {
      await expect.poll(() => shownStep.textContent(), slow).toContain(`Step ${step} of 4`);
      chipsOfSteps.push(await shownStep.locator('[data-slot="ingredient-chip"]').allTextContents());
      if (step < 4) await page.getByRole("button", { name: "Next" }).click();
    }
    // No chip on 'coarse', the verb 'cream', a heading, a title's 'Italian', 'freshly cracked' or 'lots'.
    expect(chipsOfSteps).toEqual([
      ["1 1/4 cups flour"],
      ["cream cheese", "1/3 cup sugar"],
      [],
      ["1 tiny pinch salt", "1/4 tsp. pepper", "scallions"],
    ]);

    await page.locator('[data-slot="cook-mode"]').getByRole("button", { name: "Ingredients", exact: true }).click();
    const panel = page.locator('[data-slot="ingredient-panel"]');
    await expect.poll(() => panel.isVisible(), slow).toBe(true);
    for (let i = 0; i < 4; i++) await panel.getByRole("button", { name: "Increase servings" }).click();
    await expect.poll(() => panel.textContent()).toContain("4x → 8x");
    expect(await panel.locator("li").allTextContents()).toEqual(expect.arrayContaining([
      "2,2 l Gemüsebouillon", "2,6 kg hel kylling", "vanille-extract 3tl", "Fragole 2,2 kg",
      "2 1/2 cups all-purpose or plain flour, ((12.6oz | 360g))", "Juice of 2 lemons (approx. ½ cup lemon juice)",
      "Vinegar, ~30 g", "2 tiny pinches salt",
    ]));
    await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"));
    if (shots) await page.screenshot({ path: path.join(shots, "cook-decimal-commas-390.png") });
    for (let i = 0; i < 6; i++) await panel.getByRole("button", { name: "Decrease servings" }).click();
    await expect.poll(() => panel.textContent()).toContain("4x → 2x");
    expect(await panel.locator("li").allTextContents()).toEqual(expect.arrayContaining([
      "0,55 l Gemüsebouillon", "0,65 kg hel kylling", "vanille-extract 0,75tl", "Fragole 0,55 kg",
    ]));
    if (shots) {
      // Cooked afresh in a wide window: the lines stand in a column beside the step.
      await page.getByRole("dialog", { name: "Ingredients" }).getByRole("button", { name: "Close" }).click();
      const cookMode = page.locator('[data-slot="cook-mode"]');
      await cookMode.getByRole("button", { name: "Exit cooking mode" }).click();
      await expect.poll(() => cookMode.count(), slow).toBe(0);
      await page.setViewportSize({ width: 1200, height: 800 });
      await page.getByRole("button", { name: "Cook", exact: true }).click();
      await cookMode.getByRole("button", { name: "Ingredients", exact: true }).click();
      await expect.poll(() => panel.isVisible(), slow).toBe(true);
      for (let i = 0; i < 4; i++) await panel.getByRole("button", { name: "Increase servings" }).click();
      await expect.poll(() => panel.textContent()).toContain("4x → 8x");
      await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"));
      await page.screenshot({ path: path.join(shots, "cook-decimal-commas-1200.png") });
      await page.setViewportSize({ width: 390, height: 844 });
    }

    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
    await page.close();
  });

  it("shops four recipes of real lines from one list: foods kept apart, named as the food, summed the way a cook measures", async () => {
    const page = await openPage("/recipes");
    const recipes: KitchenRecipe[] = [
      { title: "Summer Tomato Risotto", method: "", lines: [
        "1 lb cherry or grape tomatoes", "1 white or yellow onion, diced", "6 cloves garlic, rough chopped",
        "1 teaspoon dried thyme (or 1 tablespoon fresh)", "1/4 teaspoon smoked paprika", "1 tablespoon smoked paprika",
        "4 cups olive oil",
      ] },
      { title: "Pork Chops", method: "", lines: [
        "3 sprigs thyme", "3 garlic cloves, smashed", "1 small shallot, finely chopped", "1 tablespoon olive oil", "Juice of 1 orange",
      ] },
      { title: "Orange Ginger Glaze", method: "", lines: [
        "1 tsp dried minced onion", "3-4 tablespoons orange juice", "1 ½-inch knob ginger", "1 1-inch knob ginger",
        "2 sprigs fresh thyme", "1 medium onion",
      ] },
      { title: "Pecan Pie Bars with Tofu Bowls", method: "", lines: [
        "1 1/4 cups all-purpose or plain flour, ((6.3oz | 180g))", "1 teaspoon (2-3g) white or black pepper",
        "1 tablespoon red, white, and green colored nonpareils", "Finely grated Parmesan Cheese (to taste, about 1/4 cup)",
        "1 teaspoon(s) salt or to taste", "To garnish: thyme sprigs, grated parmesan",
        "To serve: lots of pan-fried tofu cubes, almonds, scallions and chive flowers", "2 cups chopped pecans",
        "2 cups whole pecans", "4 tablespoons Extra Virgin Olive Oil", "1,3 kg hel kylling",
      ] },
    ];
    for (const [index, recipe] of recipes.entries()) {
      const id = await call(page, "createRecipe", recipe);
      await page.goto(`${served.origin}/recipes?recipeId=${id}`);
      await page.getByRole("button", { name: "Add to grocery list" }).click();
      const dialog = page.getByRole("dialog", { name: "Add to Grocery List" });
      if (index === 0) {
        await dialog.getByRole("textbox", { name: "New list name" }).fill("Week");
        await dialog.getByRole("button", { name: "Create list" }).click();
      } else await dialog.getByRole("button", { name: "Week" }).click();
      await expect.poll(() => dialog.count(), slow).toBe(0);
    }
    // The only list is the one shown.
    await page.goto(`${served.origin}/groceries`);
    await expect.poll(() => page.getByText("0/33").isVisible(), slow).toBe(true);
    // Each item's name and total, without the line naming the recipes it came from.
    const named = (texts: string[]) => texts.map((text) => text.replace(/From \d+ recipes?$/, ""));
    const items = named(await page.locator('[data-slot="grocery-item"]').allTextContents());
    expect(items).toEqual(expect.arrayContaining([
      "Cherry tomatoes(1 lb)", "Dried minced onion(1 tsp)", "Medium onion(1)", "White onion(1)", "Fresh thyme(5 sprigs)",
      "Dried thyme(1 tsp)", "Orange(1)", "Orange juice(4 tbsp)", "Ginger(1 knob (1-inch) + 1 knob (½-inch))",
      "Olive oil(4 cups + 1 tbsp)", "Garlic(9 cloves)", "Smoked paprika(1 tbsp + ¼ tsp)", "Small shallot(1)",
      // every food of a label line, names that are the food, one item whatever the spelling
      "All-purpose flour(1¼ cups)", "White pepper(1 tsp)", "Red, white, and green colored nonpareils(1 tbsp)",
      "Finely grated Parmesan Cheese", "Salt(1 tsp)", "Thyme sprigs", "Grated parmesan", "Pan-fried tofu cubes", "Almonds",
      "Scallions", "Chive flowers", "Pecans(4 cups)", "Extra Virgin Olive Oil(4 tbsp)", "Hel kylling(1.3 kg)",
    ]));
    expect(items).toHaveLength(27);
    expect(named(await page.locator('[data-aisle="Spices and Seasonings"] [data-slot="grocery-item"]').allTextContents())).toEqual([
      "Dried minced onion(1 tsp)", "Dried thyme(1 tsp)", "Salt(1 tsp)", "Smoked paprika(1 tbsp + ¼ tsp)", "White pepper(1 tsp)",
    ]);
    if (shots) await page.screenshot({ path: path.join(shots, "groceries-merged-390.png"), fullPage: true });
    if (shots) {
      await page.locator('[data-slot="grocery-item"]', { hasText: "White pepper" }).scrollIntoViewIfNeeded();
      await page.screenshot({ path: path.join(shots, "groceries-real-lines-390.png") });
    }
    if (shots) {
      await page.setViewportSize({ width: 1200, height: 800 });
      await expect.poll(() => page.getByText("0 of 33 items checked").isVisible(), slow).toBe(true);
      await page.screenshot({ path: path.join(shots, "groceries-merged-1200.png") });
      await page.locator('[data-slot="grocery-item"]', { hasText: "Pecans" }).scrollIntoViewIfNeeded();
      await page.screenshot({ path: path.join(shots, "groceries-real-lines-1200.png") });
      await page.setViewportSize({ width: 390, height: 844 });
    }

    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
    await page.close();
  });

  it("leaves a recipe whose times read 'PTundefinedM' out of Quick & Easy", async () => {
    const page = await openPage("/recipes");
    const quick: KitchenRecipe[] = [
      { title: "Toast", method: "<p>Toast.</p>", lines: ["2 slices bread"], totalTime: "PT10M" },
      { title: "Omelette", method: "<p>Fry.</p>", lines: ["2 eggs"], totalTime: "15 min" },
      { title: "Salad", method: "<p>Toss.</p>", lines: ["1 lettuce"], totalTime: "P0DT0H20M" },
    ];
    for (const recipe of quick) await call(page, "createRecipe", recipe);
    await call(page, "createRecipe", {
      title: "Undated Stew", method: "<p>Stew.</p>", lines: ["1 kg beef"],
      totalTime: "PTundefinedM", cookTime: "PTundefinedM", prepTime: "PTundefinedM",
    });

    await page.goto(`${served.origin}/magazines`);
    const card = page.locator('[data-slot="magazine-card"]', { has: page.getByRole("heading", { name: "Quick & Easy", exact: true }) });
    await expect.poll(() => card.textContent(), slow).toContain("3 recipes");
    await card.click();
    const reader = page.locator('[data-slot="magazine-reader"]');
    await expect.poll(() => reader.getByText("3 Recipes").isVisible(), slow).toBe(true);
    await reader.getByRole("button", { name: "Start Reading" }).click();
    const shownPage = reader.locator('[data-slot="reader-pages"]');
    const titles: string[] = [];
    for (let at = 0; at < 3; at++) {
      await expect.poll(() => shownPage.getAttribute("data-page"), slow).toBe(String(at));
      titles.push((await shownPage.locator("> div:not([aria-hidden])").getByRole("heading", { level: 2 }).textContent()) ?? "");
      await page.keyboard.press("ArrowRight");
    }
    expect(titles.sort()).toEqual(["Omelette", "Salad", "Toast"]);

    expect(outside).toEqual([]);
    expect(pageErrors).toEqual([]);
    await page.close();
  });
});
