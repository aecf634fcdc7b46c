// The recipes-screen benchmark judges the screen's search results by brute
// force over the generated recipes; these checks hold that brute force to
// the real index, so a benchmark failure points at the screen, not its judge.
import { describe, expect, it } from "vitest";
import { createRecipeSearchIndex } from "../../web/data/recipeSearchIndex";
import { createLibrary } from "../../bench/searchLibrary";
import { createSearchTruth, foldedWords, truthFields } from "../../bench/searchTruth";

const { pick, recipe } = createLibrary(7);
const documents = Array.from({ length: 600 }, (_, i) => {
  const { title, method, lines, tags, prepTime, cookTime, totalTime } = recipe(i);
  return { id: `r${i}`, title, method, url: null, prepTime, cookTime, totalTime, tags, ingredients: lines };
});
const index = createRecipeSearchIndex();
for (const document of documents) index.add({ ...document, createdAt: null, rating: 0 });
const truth = createSearchTruth(documents);
const answer = (query: string) => [...new Set(index.search(query).flatMap((entry) => entry.result.map(String)))];

describe("the search benchmark's brute force", () => {
  it.each([
    ["Crème Brûlée", ["kreme", "prole"]],
    ["PT45M, 1 hour 20 mins", ["pt45m", "1", "hor", "20", "mems"]],
    ["1250g", ["125", "0", "k"]],
    ["<p>Boil</p>", ["p", "poel", "p"]],
  ])("folds %j as the index does", (text, words) => expect(foldedWords(text)).toEqual(words));

  it("finds, field by field, what the index finds without a limit", () => {
    const queries = new Set(["p", "45", "hour 20", "salt pepper", "niçoise", "1 hour"]);
    for (let i = 0; i < 40; i++) {
      const word = pick();
      for (let length = 1; length <= word.length; length++) queries.add(word.slice(0, length));
    }
    for (const query of queries) {
      const byField = truth.matchesByField(query);
      truthFields.forEach((field, f) => {
        const found = (index.search(query, { index: [field], limit: 100_000 })[0]?.result ?? []).map(String);
        expect(new Set(found), `${query} in ${field}`).toEqual(new Set(byField[f]));
      });
      expect(truth.check(query, answer(query)).problems, query).toEqual([]);
    }
  });

  it("tells a wrong answer", () => {
    const rare = [...new Set(documents.flatMap((d) => foldedWords(d.title)))].find((word) => {
      const byField = truth.matchesByField(word);
      return byField.every((ids) => ids.length <= 100) && byField.flat().length >= 3;
    })!;
    const right = answer(rare);
    const stranger = documents.find((d) => !right.includes(d.id))!.id;
    expect(truth.check(rare, right)).toMatchObject({ exact: true, problems: [] });
    expect(truth.check(rare, right.slice(1)).problems).toEqual([expect.stringMatching(/1 matching recipes missing/), expect.stringMatching(/where/)]);
    expect(truth.check(rare, [...right, stranger]).problems).toEqual([expect.stringMatching(/do not match/), expect.stringMatching(/where/)]);
    // A common word: more than 100 hits in a field, so only the bounds and the matching are known.
    const common = truth.check("a", answer("a"));
    expect(common).toMatchObject({ exact: false, problems: [] });
    expect(truth.check("a", answer("a").slice(0, 50)).problems).toContainEqual(expect.stringMatching(/^50 recipes where 100 to \d+ were due$/));
  });
});
