// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { extractRecipeFromHtml } from "./extractRecipeFromHtml";
import { instructionsToHtml } from "./instructionsHtml";
import { isoDurationToText } from "./isoDuration";

const page = (head: string, body = "") => `<!doctype html><html><head>${head}</head><body>${body}</body></html>`;
const jsonLd = (value: unknown) => `<script type="application/ld+json">${JSON.stringify(value)}</script>`;

describe("extractRecipeFromHtml", () => {
  it("finds the Recipe in a JSON-LD @graph, with sections of steps", () => {
    const result = extractRecipeFromHtml(
      page(
        jsonLd({
          "@context": "https://schema.org",
          "@graph": [
            { "@type": "WebPage", name: "Blog" },
            {
              "@type": ["Recipe", "Thing"],
              name: "Fish &amp; Chips",
              image: [{ url: "https://x.test/a.jpg" }, "https://x.test/b.jpg", { url: "" }],
              author: { "@type": "Person", name: "Ann" },
              prepTime: "PT15M",
              performTime: "PT1H",
              totalTime: "PT1H30M",
              recipeYield: [4, "4 servings"],
              recipeIngredient: "500 g potatoes",
              keywords: ["fried", "fish", "fried"],
              recipeCuisine: "British",
              aggregateRating: { ratingValue: "4.6", ratingCount: 10 },
              recipeInstructions: [
                { "@type": "HowToSection", name: "Fish", itemListElement: [{ "@type": "HowToStep", text: "Batter <the> fish" }, { "@type": "HowToStep", name: "Fry & drain" }] },
                { "@type": "HowToSection", name: "Chips", itemListElement: [{ "@type": "HowToStep", text: "Cut" }, { "@type": "HowToStep", text: "Fry" }] },
              ],
            },
          ],
        }),
      ),
    );
    expect(result).toEqual({
      success: true,
      source: "jsonld",
      data: {
        title: "Fish & Chips",
        description: undefined,
        images: ["https://x.test/a.jpg", "https://x.test/b.jpg"],
        author: "Ann",
        prepTime: "15 min",
        cookTime: undefined,
        totalTime: "1h 30m",
        servings: "4 servings",
        ingredients: ["500 g potatoes"],
        instructions:
          "<h3>Fish</h3><ol><li><p>Batter &lt;the&gt; fish</p></li><li><p>Fry &amp; drain</p></li></ol>" +
          "<h3>Chips</h3><ol><li><p>Cut</p></li><li><p>Fry</p></li></ol>",
        categories: ["British", "fried", "fish"],
        rating: 9,
      },
    });
  });

  it.each([
    [{ ratingValue: 8, bestRating: 10 }, 8],
    [{ ratingValue: "4.6" }, 9],
    [{ ratingValue: "n/a" }, 0],
    [{ ratingValue: 3, bestRating: 0 }, 0],
    [undefined, 0],
  ])("aggregate rating %j gives %i", (aggregateRating, rating) => {
    const result = extractRecipeFromHtml(page(jsonLd({ "@type": "Recipe", name: "R", aggregateRating })));
    expect(result.success && result.data.rating).toBe(rating);
  });

  it("skips a JSON-LD block that is not JSON and reads microdata", () => {
    const result = extractRecipeFromHtml(
      page(
        '<script type="application/ld+json">{ not json</script>',
        `<div itemscope itemtype="https://schema.org/Recipe">
           <h2 itemprop="name">Pancakes</h2>
           <img itemprop="image" src="/p.jpg"><img itemprop="image" src="/p.jpg">
           <meta itemprop="prepTime" content="PT10M"><time itemprop="cookTime" datetime="PT2H">2 h</time>
           <span itemprop="recipeYield">8 pancakes</span>
           <div itemprop="aggregateRating" itemscope><meta itemprop="ratingValue" content="4"></div>
           <ul><li itemprop="recipeIngredient">1 cup flour</li><li itemprop="recipeIngredient"> 2 eggs </li></ul>
           <div itemprop="recipeInstructions">Mix &amp; fry</div>
           <meta itemprop="keywords" content="breakfast, sweet">
         </div>`,
      ),
    );
    expect(result).toMatchObject({
      success: true,
      source: "microdata",
      data: {
        title: "Pancakes",
        images: ["/p.jpg"],
        prepTime: "10 min",
        cookTime: "2 hours",
        servings: "8 pancakes",
        ingredients: ["1 cup flour", "2 eggs"],
        instructions: "<ol><li><p>Mix &amp; fry</p></li></ol>",
        categories: ["breakfast", "sweet"],
        rating: 8,
      },
    });
  });

  it("guesses from the page's structure: the first list is the ingredients container", () => {
    const result = extractRecipeFromHtml(
      page(
        '<title>Site</title><meta property="og:image" content="https://x.test/og.jpg"><meta name="description" content="Tasty &amp; quick">',
        `<ul class="nav"><li>Home</li><li>${"x".repeat(200)}</li><li>About</li></ul>
         <h1> Tomato Soup </h1>
         <article><img src="soup.jpg"><img src="https://x.test/og.jpg"></article>
         <div class="recipe-steps">Chop tomatoes.

         Simmer < 10 min.</div>`,
      ),
    );
    expect(result).toEqual({
      success: true,
      source: "heuristic",
      data: {
        title: "Tomato Soup",
        description: "Tasty & quick",
        images: ["https://x.test/og.jpg", "soup.jpg"],
        ingredients: ["Home", "About"],
        instructions: "<p>Chop tomatoes.</p><p>Simmer &lt; 10 min.</p>",
        categories: [],
        rating: 0,
      },
    });
  });

  it.each([
    ["a page without a recipe", page("<title>News</title>", "<p>Nothing here</p>"), "Could not extract recipe data from this page"],
    ["an empty first h1, despite og:title", page('<meta property="og:title" content="Soup">', '<h1> </h1><ul><li>a</li></ul>'), "Could not extract recipe data from this page"],
    ["a JSON-LD property of the wrong kind", page(jsonLd({ "@type": "Recipe", name: "R", recipeIngredient: [{ x: 1 }] }), "<h1>R</h1><ul><li>a</li></ul>"), "Unexpected value for recipeIngredient in the page's recipe data"],
  ])("%s fails", (_, html, error) => {
    expect(extractRecipeFromHtml(html)).toEqual({ success: false, error });
  });
});

describe("instructionsToHtml", () => {
  it.each([
    [undefined, ""],
    ["Line one\n\nLine two\r\nLine three", "<p>Line one</p><p>Line two</p><p>Line three</p>"],
    ["  <p>Kept <b>as</b> HTML</p> ", "<p>Kept <b>as</b> HTML</p>"],
    [["a < b", { text: " c & d " }, { name: "e" }, {}], "<ol><li><p>a &lt; b</p></li><li><p>c &amp; d</p></li><li><p>e</p></li></ol>"],
    [[{ "@type": "HowToSection", itemListElement: [{ text: "x" }] }, "y", 5], "<ol><li><p>x</p></li></ol><ol><li><p>y</p></li></ol>"],
    [42, ""],
  ])("%j gives %j", (value, html) => {
    expect(instructionsToHtml(value)).toBe(html);
  });
});

describe("ingredient lines with markup, as real pages write them", () => {
  it.each([
    ["<sup>1</sup>⁄<sub>2</sub> cup dried barberries, picked", "1/2 cup dried barberries, picked"],
    ['2 cups (212g) <a href="https://shop.test/flour">whole wheat flour</a>', "2 cups (212g) whole wheat flour"],
    ["1 ⁄ 4 tsp salt", "1 / 4 tsp salt"],
    ["Salt & pepper", "Salt & pepper"],
    ["2 tbsp butter", "2 tbsp butter"],
  ])("%j is read as %j", (line, read) => {
    const result = extractRecipeFromHtml(page(jsonLd({ "@type": "Recipe", name: "R", recipeIngredient: [line] })));
    expect(result.success && result.data.ingredients).toEqual([read]);
  });
});

describe("isoDurationToText", () => {
  it.each([
    ["PT1H30M", "1h 30m"],
    ["PT2H", "2 hours"],
    ["PT1H", "1 hour"],
    ["PT45M", "45 min"],
    ["P1DT2H", "26 hours"],
    ["PT90M", "1h 30m"],
    ["PT30S", "1 min"],
    ["pt1.5h", "1h 30m"],
    ["PT20S", undefined],
    ["PT0M", undefined],
    ["P", undefined],
    ["", undefined],
    ["45 minutes", "45 minutes"],
    // months, weeks and years before the T are no cooking time, and nothing is shown for them
    ["P1M", undefined],
    ["P1W", undefined],
    ["P0Y0M0DT0H15M0.000S", "15 min"],
    ["P1H30M", "1h 30m"],
    ["PT1M", "1 min"],
  ])("%s gives %s", (input, output) => {
    expect(isoDurationToText(input)).toBe(output);
  });
});
