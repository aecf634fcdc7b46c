// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { recipePrintDocument, recipeToPlainText, type PrintableRecipe } from "./recipeOutputs";

const recipe = (changes: Partial<PrintableRecipe> = {}): PrintableRecipe => ({
  title: "Soup",
  prepTime: null,
  cookTime: null,
  totalTime: null,
  servings: null,
  images: [],
  ingredients: [],
  method: "",
  tags: [],
  url: null,
  ...changes,
});

const lines = (...items: string[]) => items.map((item, i) => ({ item, id: `i${i}` as never }));
const parse = (html: string) => new DOMParser().parseFromString(html, "text/html");

describe("recipeToPlainText", () => {
  it.each([
    [
      "no times: title, one empty line, ingredients; no source ends with the method",
      recipe({ ingredients: lines("2 eggs", "1 cup milk"), method: "<p>Mix.</p><p>Bake.</p>" }),
      "Soup\n\nIngredients:\n- 2 eggs\n- 1 cup milk\n\nMethod:\nMix.\nBake.",
    ],
    [
      "present times in order, then an empty line; the source last",
      recipe({ servings: "4", prepTime: "10 mins", totalTime: "", cookTime: "1 h", url: "https://example.org/soup" }),
      "Soup\n\nPrep Time: 10 mins\nCook Time: 1 h\nServings: 4\n\nIngredients:\n\nMethod:\n\n\nSource: https://example.org/soup",
    ],
    ["an empty source is left out", recipe({ url: "", method: "<p>x</p>" }), "Soup\n\nIngredients:\n\nMethod:\nx"],
    [
      "each block of the method on its own line, list items with their numbers or bullets",
      recipe({
        method: "<h3>For the sauce:</h3><p>Cook the onion until soft.</p><ol><li><p>Stir in the garlic.</p></li>"
          + "<li>Simmer<ul><li>stir often</li><li>add <strong>salt</strong></li></ul></li></ol><p>Serve warm.<br>Enjoy.</p>",
      }),
      "Soup\n\nIngredients:\n\nMethod:\nFor the sauce:\nCook the onion until soft.\n1. Stir in the garlic.\n2. Simmer"
        + "\n  • stir often\n  • add salt\nServe warm.\nEnjoy.",
    ],
    [
      "a numbered list that starts later keeps its numbers; plain text keeps its lines",
      recipe({ method: '<ol start="3"><li>Bake.</li><li>Cool.</li></ol>Dust with sugar.\n\n4) Slice' }),
      "Soup\n\nIngredients:\n\nMethod:\n3. Bake.\n4. Cool.\nDust with sugar.\n4) Slice",
    ],
  ])("%s", (_name, given, expected) => {
    expect(recipeToPlainText(given)).toBe(expected);
  });
});

describe("recipePrintDocument", () => {
  it("shows a title with & < > literally in the window title, the heading and the picture's text", () => {
    const title = `Fish & <Chips> "best"`;
    const doc = parse(recipePrintDocument(recipe({ title, images: [{ id: "a" as never, image: "data:image/jpeg;base64,AAA", sortOrder: 0 }] })));
    expect(doc.title).toBe(title);
    expect(doc.querySelector("h1")?.textContent).toBe(title);
    expect(doc.querySelector(".image img")?.getAttribute("alt")).toBe(title);
    expect(doc.querySelector(".image img")?.getAttribute("src")).toBe("data:image/jpeg;base64,AAA");
  });

  it("has no meta block without times, no picture block without pictures, no tags or source when empty", () => {
    const doc = parse(recipePrintDocument(recipe({ url: "" })));
    expect(doc.querySelector(".meta")).toBeNull();
    expect(doc.querySelector(".image")).toBeNull();
    expect(doc.querySelector(".tags")).toBeNull();
    expect(doc.querySelector(".source")).toBeNull();
    expect([...doc.querySelectorAll("h2")].map((h) => h.textContent)).toEqual(["Ingredients", "Method"]);
  });

  it("prints the fields in order, escaped, and the first picture with data", () => {
    const doc = parse(
      recipePrintDocument(
        recipe({
          cookTime: "1 h",
          servings: "<4>",
          images: [
            { id: "a" as never, image: "", sortOrder: 0 },
            { id: "b" as never, image: "data:image/jpeg;base64,BBB", sortOrder: 1 },
          ],
          ingredients: lines("salt & pepper", "<b>1 egg</b>"),
          tags: [{ id: "t" as never, tag: "soup" }],
          url: "https://example.org/a?b=1&c=2",
          method: "<p>Mix.</p><p>Bake.</p>",
        }),
      ),
    );
    expect([...doc.querySelectorAll(".meta span")].map((s) => s.textContent)).toEqual(["Cook: 1 h", "Servings: <4>"]);
    expect(doc.querySelector(".image img")?.getAttribute("src")).toBe("data:image/jpeg;base64,BBB");
    expect([...doc.querySelectorAll(".ingredients li")].map((li) => li.textContent)).toEqual(["salt & pepper", "<b>1 egg</b>"]);
    expect(doc.querySelector(".method")?.innerHTML).toBe("<p>Mix.</p><p>Bake.</p>");
    expect(doc.querySelector(".tags span")?.textContent).toBe("soup");
    expect(doc.querySelector(".source")?.textContent).toBe("Source: https://example.org/a?b=1&c=2");
  });

  it("carries no script, shows no script text, and allows no script and only data pictures", () => {
    const html = recipePrintDocument(
      recipe({ title: "<script>x()</script>", method: '<p>a</p><script>window.__pwned=1</script><img src=x onerror="window.__pwned=1">' }),
    );
    const doc = parse(html);
    expect(doc.querySelectorAll("script, img, [onerror]")).toHaveLength(0);
    expect(doc.body.textContent).not.toContain("__pwned");
    const policy = doc.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute("content");
    expect(policy).toBe("default-src 'none'; img-src data:; style-src 'unsafe-inline'");
    // The policy comes before anything it governs.
    expect(html.indexOf("Content-Security-Policy")).toBeLessThan(html.indexOf("<title>"));
  });
});
