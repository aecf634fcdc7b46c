// The recipe search index held to brute force over a realistic library: the
// benchmarks' generated recipes (long methods, full ingredient lines, tags,
// times), searched for whole words, their starts, their inner parts, with
// accents and capitals, and again after recipes changed and left.
import { describe, expect, it } from "vitest";
import { foldedWords as indexedWords } from "../../web/data/foldedWords";
import { createRecipeSearchIndex, searchedFields } from "../../web/data/recipeSearchIndex";
import { createLibrary } from "../../bench/searchLibrary";
import { createSearchTruth, foldedWords, type TruthDocument } from "../../bench/searchTruth";

type Document = TruthDocument & { readonly tags: ReadonlyArray<string> };

const realisticLibrary = (count: number, seed = 7) => {
  const { pick, recipe } = createLibrary(seed);
  const documents: Document[] = Array.from({ length: count }, (_, i) => {
    const { title, method, lines, tags, prepTime, cookTime, totalTime } = recipe(i);
    return { id: `r${i}`, title, method, url: i % 5 === 0 ? `https://example.org/recipes/${i}` : null, prepTime, cookTime, totalTime, tags, ingredients: lines };
  });
  return { pick, documents };
};

const indexOf = (documents: ReadonlyArray<Document>) => {
  const index = createRecipeSearchIndex();
  for (const document of documents) index.add({ ...document, createdAt: null, rating: 0 });
  return index;
};

const everything = 1_000_000;
const fieldHits = (index: ReturnType<typeof indexOf>, query: string, field: string, tag?: string) =>
  (index.search(query, { index: [field], limit: everything, ...(tag ? { tag: { field: "tags", tag } } : {}) })[0]?.result ?? []).map(String);

/** What people type, and parts of words they may type: starts, middles, ends, accents and capitals. */
const queriesFor = (pick: () => string, words: number) => {
  const queries = new Set(["p", "45", "1 hour", "hour 20", "PT1H", "salt pepper", "Niçoise", "CRÈME", "org", "https example"]);
  for (let i = 0; i < words; i++) {
    const word = pick();
    for (let length = 1; length <= word.length; length++) queries.add(word.slice(0, length));
    if (word.length >= 5) {
      queries.add(word.slice(1, -1));
      queries.add(word.slice(2));
      queries.add(word.slice(-3));
      queries.add(word.toUpperCase());
      queries.add(word.replace(/e/, "é").replace(/a/, "à"));
    }
    queries.add(`${word} ${pick().slice(0, 3)}`);
  }
  return [...queries];
};

const expectAgreement = (index: ReturnType<typeof indexOf>, documents: ReadonlyArray<Document>, queries: ReadonlyArray<string>) => {
  const truth = createSearchTruth(documents);
  for (const query of queries) {
    const byField = truth.matchesByField(query);
    searchedFields.forEach((field, f) => expect(new Set(fieldHits(index, query, field)), `${query} in ${field}`).toEqual(new Set(byField[f])));
    // As the screen asks: every field at once, 100 hits a field at most, merged.
    const merged = [...new Set(index.search(query).flatMap((entry) => entry.result.map(String)))];
    expect(truth.check(query, merged).problems, query).toEqual([]);
  }
};

describe("the index's words", () => {
  it.each([
    "Crème Brûlée", "PT1H30M", "1 hour 20 mins", "1250g flour, 100 ml", "½ cup", "2–3 tbsp", "180 ℃ / 350 °F", "ﬁne ﬂour",
    "Jalapeño", "Ørret & smørbrød", "Straße", "İstanbul", "𝒜𝒷𝒸 soup", "naïve", "<p>Boil</p>", "abc", "a1234b", "  ", "",
  ])("of %j are the brute force's", (text) => expect(indexedWords(text)).toEqual(foldedWords(text)));
});

describe("the search index against brute force over a realistic library", () => {
  const { pick, documents } = realisticLibrary(1500);
  const queries = queriesFor(pick, 40);
  const index = indexOf(documents);

  it("finds, field by field and merged under the hit limit, what brute force finds", () => {
    expectAgreement(index, documents, queries);
  });

  it("still agrees after recipes changed and some left, and holds what a fresh build holds", () => {
    const changedIndex = indexOf(documents);
    let library = [...documents];
    const changes: Array<(d: Document, i: number) => Document> = [
      (d, i) => ({ ...d, title: documents[(i * 7) % documents.length]!.title }),
      (d, i) => ({ ...d, method: documents[(i * 13) % documents.length]!.method }),
      (d) => ({ ...d, ingredients: [...(d.ingredients as string[])].reverse().slice(1) }),
      (d) => ({ ...d, tags: [...d.tags, "Crème de la crème"], totalTime: null }),
    ];
    library = library.map((document, i) => (i % 9 === 0 ? changes[(i / 9) % changes.length]!(document, i) : document));
    const leaving = library.filter((_, i) => i % 17 === 0).map((document) => document.id);
    for (const document of library) changedIndex.update({ ...document, createdAt: null, rating: 0 });
    changedIndex.remove(leaving);
    library = library.filter((document) => !leaving.includes(document.id));
    expectAgreement(changedIndex, library, queries.filter((_, i) => i % 3 === 0));
    expect(changedIndex.stats()).toEqual(indexOf(library).stats());
  });

  it("keeps a field's hits to recipes carrying a given tag, and answers tags alone tag by tag", () => {
    const byTag = new Map<string, string[]>();
    for (const document of documents) for (const tag of new Set(document.tags)) byTag.set(tag, [...(byTag.get(tag) ?? []), document.id]);
    const [common, rare] = [...byTag].sort((a, b) => b[1].length - a[1].length).map(([tag]) => tag).filter((_, i, all) => i === 0 || i === all.length - 1);
    const truth = createSearchTruth(documents);
    for (const query of queries.filter((_, i) => i % 4 === 0))
      for (const tag of [common!, rare!]) {
        const carrying = new Set(byTag.get(tag));
        const byField = truth.matchesByField(query);
        searchedFields.forEach((field, f) =>
          expect(new Set(fieldHits(index, query, field, tag)), `${query} in ${field} tagged ${tag}`).toEqual(new Set(byField[f]!.filter((id) => carrying.has(id)))),
        );
      }
    expect(index.search({ tag: [{ field: "tags", tag: rare! }, { field: "tags", tag: common! }] }).map(({ tag, result }) => [tag, result])).toEqual([
      [rare, byTag.get(rare!)!.slice(0, 100)],
      [common, byTag.get(common!)!.slice(0, 100)],
    ]);
    // A tag no recipe carries leaves nothing to find, unless partial answers are asked for.
    expect(index.search("salt", { tag: [{ field: "tags", tag: common! }, { field: "tags", tag: "No such tag" }] })).toEqual([]);
    expect(index.search("salt", { suggest: true, tag: [{ field: "tags", tag: common! }, { field: "tags", tag: "No such tag" }] })).not.toEqual([]);
  });

  it("with suggest, lists recipes holding every word first, then those holding some", () => {
    const truth = createSearchTruth(documents);
    const rareWord = [...new Set(documents.flatMap((d) => foldedWords(d.title as string)))].find((word) => {
      const count = truth.matchesByField(word)[0]!.length;
      return word.length > 4 && count >= 3 && count <= 20;
    })!;
    const query = `${rareWord} tomato`;
    const both = new Set(truth.matchesByField(query)[0]);
    const either = new Set([...truth.matchesByField(rareWord)[0]!, ...truth.matchesByField("tomato")[0]!]);
    const hits = fieldHits(index, query, "title");
    const suggested = (index.search(query, { index: ["title"], suggest: true, limit: everything })[0]?.result ?? []).map(String);
    expect(new Set(hits)).toEqual(both);
    expect(new Set(suggested.slice(0, both.size))).toEqual(both);
    expect(new Set(suggested)).toEqual(either);
  });
});

describe("the size of the index", () => {
  /** What an index of every part of every word holds: the distinct parts of each field's words, per recipe. */
  const wordParts = (documents: ReadonlyArray<Document>) =>
    documents.reduce((sum, document) => {
      for (const field of searchedFields) {
        const value = document[field];
        const texts = value == null ? [] : typeof value === "string" ? [value] : value;
        const parts = new Set<string>();
        for (const word of texts.flatMap(foldedWords))
          for (let from = 0; from < word.length; from++) for (let to = from + 1; to <= word.length; to++) parts.add(word.slice(from, to));
        sum += parts.size;
      }
      return sum;
    }, 0);
  const entries = ({ words, parts, postings }: ReturnType<ReturnType<typeof indexOf>["stats"]>) => words + parts + postings;
  // Letters the folding keeps as they are, none twice in a row: every word gets ten letters longer.
  const longer = (text: string) => text.replace(/\p{L}+/gu, (word) => `${word}altemorska`);
  const lengthened = (documents: ReadonlyArray<Document>): Document[] =>
    documents.map((document) => ({
      ...document,
      title: longer(document.title as string),
      method: longer(document.method as string),
      ingredients: (document.ingredients as string[]).map(longer),
      tags: document.tags.map(longer),
    }));

  it("grows with the words of the library, not with the parts of its words", () => {
    const { documents } = realisticLibrary(400, 11);
    const long = lengthened(documents);
    const [shortIndex, longIndex] = [indexOf(documents).stats(), indexOf(long).stats()];
    // Ten more letters a word multiply every part of every word several times over...
    expect(wordParts(long) / wordParts(documents)).toBeGreaterThan(4);
    // ...but add to the index only the parts of each distinct word: two for each letter.
    expect(longIndex.postings).toBeLessThanOrEqual(shortIndex.postings);
    expect(longIndex.parts - shortIndex.parts).toBeLessThanOrEqual(2 * 10 * longIndex.words);
    // And it holds a small share of what every part of every word would be.
    expect(entries(shortIndex) / wordParts(documents)).toBeLessThan(0.2);
  });

  it("grows with the number of recipes no faster than their words", () => {
    const { documents } = realisticLibrary(1600, 3);
    const half = indexOf(documents.slice(0, 800)).stats();
    const whole = indexOf(documents).stats();
    expect(whole.postings / half.postings).toBeLessThanOrEqual(2.05);
    expect(whole.words + whole.parts).toBeLessThan(2 * (half.words + half.parts));
  });
});
