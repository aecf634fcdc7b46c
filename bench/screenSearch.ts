// What the screen benchmarks type into the recipes screen's search box, and a
// watch on the index's answers, so a keystroke's clock stops once the grid
// shows the answer for that text.
import { recipeSearchIndex } from "../web/data";
import { foldedWords, type createSearchTruth, type TruthDocument } from "./searchTruth";

// Common words, one of two words: the index caps each field's matches.
export const commonQueries = ["lemon", "chicken", "chocolate", "garlic prawn"];

/**
 * Title words found, as whole words, in 5 to 40 recipes in each field that has
 * them; `wanted` of them. Their last letters narrow every field to at most 100
 * recipes, so those results are known exactly.
 */
export const rareTitleWords = (documents: ReadonlyArray<TruthDocument>, truth: ReturnType<typeof createSearchTruth>, wanted: number): string[] => {
  const fields = ["title", "method", "tags", "ingredients"] as const;
  const counts = fields.map(() => new Map<string, number>());
  for (const document of documents)
    fields.forEach((field, f) => {
      const value = document[field];
      const texts = value == null ? [] : typeof value === "string" ? [value] : value;
      for (const word of new Set(texts.flatMap(foldedWords))) counts[f]!.set(word, (counts[f]!.get(word) ?? 0) + 1);
    });
  const candidates = [...new Set(documents.flatMap((document) => (document.title as string).toLowerCase().split(/[^a-z]+/)))]
    .filter((word) => word.length >= 6)
    .filter((word) => {
      const folded = foldedWords(word)[0]!;
      const found = counts.map((count) => count.get(folded) ?? 0);
      return found[0]! >= 5 && found.every((n) => n <= 40);
    })
    .sort();
  const picked: string[] = [];
  const step = Math.max(1, Math.floor(candidates.length / (wanted * 2)));
  for (let i = 0; i < candidates.length && picked.length < wanted; i += step) {
    const word = candidates[i]!;
    if (truth.matchesByField(word).every((ids) => ids.length <= 100)) picked.push(word);
  }
  return picked;
};

/** The index's answers as the screen asks for them, by query text, to know when the screen has one to show. */
export const watchAnswers = () => {
  const answers = new Map<string, string[]>();
  /** When each text was last searched: the search's start and end. */
  const searched = new Map<string, { readonly from: number; readonly to: number }>();
  const index = recipeSearchIndex as unknown as { search: (...args: unknown[]) => Array<{ result: unknown[] }> };
  const search = index.search.bind(index);
  index.search = (...args: unknown[]) => {
    const from = performance.now();
    const result = search(...args);
    const to = performance.now();
    if (typeof args[0] === "string") {
      answers.set(args[0], [...new Set(result.flatMap((entry) => entry.result.map(String)))]);
      searched.set(args[0], { from, to });
    }
    return result;
  };
  return { answers, searched };
};
