// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import type { RecipeDetail } from "../data";
import type { IngredientMention } from "./mentions/detectIngredientMentions";
import { cookModelOf, dotLook, edgeSwipeCloses, ingredientChipText, openingStep, stepDragOutcome, stepDragShare } from "./cookModel";

const flour = (hasQuantityInStep: boolean): IngredientMention => ({
  text: "flour", ingredientId: "f", ingredientName: "Flour", quantity: 2, unit: "cup", line: "2 cups flour", hasQuantityInStep,
  startIndex: 0, endIndex: 5,
});

describe("cook mode model", () => {
  it.each([[undefined, 3, 0], [1, 3, 1], [7, 3, 2], [5, 0, 0]])("a saved step %j of %i steps opens on %i", (saved, count, step) => {
    expect(openingStep(saved, count)).toBe(step);
  });

  it.each([
    // the amount as the line writes it
    [false, true, 1, "2 cups flour"],
    [false, true, 2, "4 cups flour"],
    [true, true, 1, "flour"],
    [false, false, 2, "flour"],
  ])("a chip (amount in step: %s, inline units: %s, ratio %i) reads %j", (inStep, inline, ratio, text) => {
    expect(ingredientChipText(flour(inStep), inline, ratio)).toBe(text);
  });

  it("shows both ends of a line's range, scaled", () => {
    const milk: IngredientMention = {
      text: "milk", ingredientId: "m", ingredientName: "Milk", quantity: 0.5, quantityFrom: 0.25, unit: "cup", line: "1/4-1/2 cup milk",
      hasQuantityInStep: false, startIndex: 0, endIndex: 4,
    };
    expect([ingredientChipText(milk, true, 1), ingredientChipText(milk, true, 2)]).toEqual(["1/4-1/2 cup milk", "1/2-1 cup milk"]);
  });

  it("turns pages by share and speed as the finger leaves", () => {
    expect(stepDragOutcome(-0.2, 1, 3)).toEqual({ step: 1, durationMs: 120 });
    expect(stepDragOutcome(-0.3, 1, 3)).toEqual({ step: 2, durationMs: 245 });
    expect(stepDragOutcome(0.3, 0, 3)).toEqual({ step: 0, durationMs: 120 });
    // past the first page the strip moves a fifth as far and springs back
    expect(stepDragShare(400, 400, 0, 3)).toBeCloseTo(0.2);
    expect(stepDragOutcome(stepDragShare(400, 400, 0, 3), 0, 3).step).toBe(0);
  });

  it("sizes the dots by nearness and closes on a long or quick edge drag", () => {
    expect(dotLook(2, 2)).toEqual({ width: 32, opacity: 1 });
    expect(dotLook(0, 2)).toEqual({ width: 8, opacity: 0.3 });
    expect(dotLook(1, 1.5).width).toBe(20);
    expect([edgeSwipeCloses(90, 1000), edgeSwipeCloses(60, 100), edgeSwipeCloses(60, 1000)]).toEqual([true, true, false]);
  });

  it("shows a line's amount at its first mention in the method only", () => {
    const recipe = {
      id: "r", title: "Aioli", servings: "4", method: "<ol><li>Whisk the olive oil into the yolks.</li><li>Drizzle with olive oil.</li><li>Brush the bread with olive oil.</li></ol>",
      ingredients: [{ id: "o", item: "1 cup plus 1 tablespoon olive oil" }, { id: "y", item: "2 egg yolks" }],
    } as unknown as RecipeDetail;
    const model = cookModelOf(recipe);
    expect(model.mentions.map((step) => step.map((mention) => ingredientChipText(mention, true, 1)))).toEqual([
      ["1 cup plus 1 tablespoon olive oil", "2 yolks"], ["olive oil"], ["olive oil"],
    ]);
    expect(ingredientChipText(model.mentions[0]![0]!, true, 2)).toBe("2 cups plus 2 tablespoons olive oil");
  });
});
