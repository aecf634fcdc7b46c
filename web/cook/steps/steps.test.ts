// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { detectStepTimers, formatTimerClock } from "./detectStepTimers";
import { orderIngredientsByFirstMention } from "./orderIngredientsByFirstMention";
import { segmentStep } from "./segmentStep";
import { splitMethodIntoSteps } from "./splitMethodIntoSteps";

describe("splitMethodIntoSteps", () => {
  it.each([
    // a list only, or paragraphs only, as before
    ["<ol><li>Mix.</li><li> </li><li>Bake.</li></ol>", ["Mix.", "Bake."]],
    ["<ol><li><p>Mix.</p></li><li><p>Bake <em>20 minutes</em>.</p></li></ol>", ["Mix.", "Bake 20 minutes."]],
    ["<p>One</p><p>Two</p>", ["One", "Two"]],
    // plain text: one step a line, step numbers removed
    ["1. Preheat\n2) Mix\n3.", ["Preheat", "Mix"]],
    ["Preheat the oven.\r\n\r\n2. Mix 10 minutes.\n12) Bake", ["Preheat the oven.", "Mix 10 minutes.", "Bake"]],
    // every block in document order
    [
      "<p>Make the yoghurt sauce first.</p><ol><li>Fry.</li><li>Stir.</li><li>Bake.</li></ol><p>Serve warm with the yoghurt sauce.</p>",
      ["Make the yoghurt sauce first.", "Fry.", "Stir.", "Bake.", "Serve warm with the yoghurt sauce."],
    ],
    ["<h3>For the sauce:</h3><ul><li>Melt butter.</li><li>Whisk in flour.</li></ul>", ["For the sauce:", "Melt butter.", "Whisk in flour."]],
    ["Intro line<ol><li>Fry.</li></ol>1. Closing line", ["Intro line", "Fry.", "Closing line"]],
    ["<div>Loose<br>lines</div><p>Para</p>", ["Loose", "lines", "Para"]],
    // an item holding a list is its own words only; its inner items follow
    ["<ul><li>Outer<ul><li>Inner</li></ul></li></ul>", ["Outer", "Inner"]],
    [
      "<ol><li><p>Make the dough:</p><ol><li><p>Mix.</p></li><li><p>Knead.</p></li></ol></li><li><p>Bake.</p></li></ol>",
      ["Make the dough:", "Mix.", "Knead.", "Bake."],
    ],
    ["<ul><li><ul><li>Only inner</li></ul></li></ul>", ["Only inner"]],
    ["", []],
    ["   ", []],
    ["<p> </p><ol><li></li></ol>", []],
  ])("%j gives %j", (method, steps) => {
    expect(splitMethodIntoSteps(method).map((step) => step.text)).toEqual(steps);
  });

  it("finds timers in every block and numbers the steps in order", () => {
    const steps = splitMethodIntoSteps("<p>Rest 10 minutes.</p><ol><li>Bake 1 hour.</li></ol><p>Cool 5 min.</p>");
    expect(steps.map((step) => [step.index, step.timers.map((timer) => timer.seconds)])).toEqual([
      [0, [600]], [1, [3600]], [2, [300]],
    ]);
  });

  it("runs nothing in the method it reads", () => {
    splitMethodIntoSteps('<p><img src=x onerror="globalThis.__ran=1">Step</p>');
    expect((globalThis as { __ran?: number }).__ran).toBeUndefined();
  });
});

describe("detectStepTimers", () => {
  it.each([
    ["Simmer for 1 hour, stirring now and then", "1 hour", 3600],
    ["Bake 1 hour and 30 minutes", "1 hour and 30 minutes", 5400],
    ["Roast 2 hrs 15 mins", "2 hrs 15 mins", 8100],
    ["Leave 1h30m", "1h30m", 5400],
    ["Rest 10 to 15 minutes", "10 to 15 minutes", 600],
    ["Rest 10-15 minutes", "15 minutes", 900],
    ["Boil 30 seconds", "30 seconds", 30],
    ["Cook 5 m", "5 m", 300],
  ])("%j gives %j of %i s", (text, written, seconds) => {
    const [timer, ...rest] = detectStepTimers(text);
    expect(rest).toEqual([]);
    expect(timer).toMatchObject({ text: written, seconds });
    expect(text.slice(timer!.startIndex, timer!.endIndex)).toBe(written);
  });

  it.each(["Add 2 ml vanilla", "Cook 0 minutes", "Stir well"])("%j has no timer", (text) => {
    expect(detectStepTimers(text)).toEqual([]);
  });
});

describe("formatTimerClock", () => {
  it.each([[0, "00:00"], [5, "00:05"], [90, "01:30"], [3600, "1:00:00"], [36000, "10:00:00"]])("%i s is %s", (s, text) => {
    expect(formatTimerClock(s)).toBe(text);
  });
});

describe("segmentStep", () => {
  const mention = (startIndex: number, endIndex: number) => ({
    text: "x", ingredientId: "i", ingredientName: "X", line: "x", hasQuantityInStep: false, startIndex, endIndex,
  });

  it("lets a timer win at the same start and drops overlapping items", () => {
    const [step] = splitMethodIntoSteps("Cook 5 minutes with onion");
    const segments = segmentStep(step!, [mention(5, 14), mention(10, 16), mention(20, 25)]);
    expect(segments.map((segment) => [segment.type, segment.content])).toEqual([
      ["text", "Cook "], ["timer", "5 minutes"], ["text", " with "], ["ingredient", "x"],
    ]);
  });

  it("gives one text segment for a plain step", () => {
    expect(segmentStep({ index: 0, text: "Stir.", timers: [] }, [])).toEqual([{ type: "text", content: "Stir." }]);
  });
});

describe("orderIngredientsByFirstMention", () => {
  it("orders by first mention, unmentioned rows last in their order", () => {
    const rows = ["1 tsp salt", "2 cloves garlic", "200 g pasta", "pepper"].map((item) => ({ item }));
    const ordered = orderIngredientsByFirstMention(rows, "<p>Boil the pasta.</p><p>Add the garlic.</p>");
    expect(ordered.map((row) => row.item)).toEqual(["200 g pasta", "2 cloves garlic", "1 tsp salt", "pepper"]);
  });

  it.each([
    // little words are no mention
    [["Butter for the pan", "2 eggs"], "<p>Beat the eggs.</p>", ["2 eggs", "Butter for the pan"]],
    [["Oil for the pan", "1 cup flour"], "<p>Sift the flour with a whisk.</p>", ["1 cup flour", "Oil for the pan"]],
    [["Salt and pepper, to taste", "1 onion"], "<p>Fry the onion and then season with pepper.</p>", ["1 onion", "Salt and pepper, to taste"]],
    [["1 large egg", "1 cup sugar"], "<p>Whisk the sugar in a large bowl, then add the egg.</p>", ["1 cup sugar", "1 large egg"]],
    // a real word of the name still places it
    [["Butter for the pan", "2 eggs"], "<p>Grease the pan.</p><p>Beat the eggs.</p>", ["Butter for the pan", "2 eggs"]],
    [["2 tbsp extra virgin olive oil", "1 onion"], "<p>Heat the oil, add the onion.</p>", ["2 tbsp extra virgin olive oil", "1 onion"]],
    [["2 cups milk", "1 egg"], "<p>Add the egg, then the milk.</p>", ["1 egg", "2 cups milk"]],
  ])("orders %j by %j", (items, method, expected) => {
    const ordered = orderIngredientsByFirstMention(items.map((item) => ({ item })), method);
    expect(ordered.map((row) => row.item)).toEqual(expected);
  });
});
