// What a search of the recipe index must answer, worked out by brute force
// over the recipes' own texts, without the index: a benchmark checks the
// screen's results against it. The words are folded as the index folds them
// (accents and case, digit runs in threes, letters of like sound, repeated
// letters), and a query word matches any word of a field that contains it.

/** The fields the index searches, in its order; lists are matched word by word like texts. */
export const truthFields = ["title", "method", "url", "prepTime", "cookTime", "totalTime", "tags", "ingredients"] as const;
export type TruthField = (typeof truthFields)[number];
export type TruthDocument = { readonly id: string } & { readonly [F in TruthField]?: string | ReadonlyArray<string> | null };

const soundsLike: Readonly<Record<string, string>> = {
  b: "p", v: "f", w: "f", z: "s", x: "s", d: "t", n: "m", c: "k", g: "k", j: "k", q: "k", i: "e", y: "e", u: "o",
};

/** The folded words of a text. */
export const foldedWords = (text: string): string[] => {
  let folded = text.normalize("NFKD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
  if (folded.length > 3)
    folded = folded.replace(/(\D)(\d{3})/g, "$1 $2").replace(/(\d{3})(\D)/g, "$1 $2").replace(/(\d{3})/g, "$1 ");
  const words: string[] = [];
  for (const word of folded.split(/[^\p{L}\p{N}]+/u)) {
    let out = "";
    for (const letter of word) {
      const sound = soundsLike[letter] ?? letter;
      if (!out.endsWith(sound)) out += sound;
    }
    if (out !== "") words.push(out);
  }
  return words;
};

export interface SearchCheck {
  /** True when every field has at most `limit` matches, so the answer is known exactly. */
  readonly exact: boolean;
  /** Recipes that match in some field. */
  readonly matching: number;
  readonly problems: ReadonlyArray<string>;
}

/**
 * Judges an answer (recipe ids, merged over fields) given what each field
 * truly matches, under a hit limit per field.
 */
export const judgeAnswer = (byField: ReadonlyArray<ReadonlyArray<string>>, answer: ReadonlyArray<string>, limit = 100): SearchCheck => {
  const matching = new Set(byField.flat());
  // Fields within the limit must be answered whole; fuller ones give exactly `limit` of theirs.
  const required = new Set(byField.filter((ids) => ids.length <= limit).flat());
  const most = byField.reduce((sum, ids) => sum + Math.min(limit, ids.length), 0);
  const least = Math.max(required.size, ...byField.map((ids) => Math.min(limit, ids.length)));
  const given = new Set(answer);
  const problems: string[] = [];
  if (given.size !== answer.length) problems.push(`${answer.length - given.size} recipes listed twice`);
  const wrong = [...given].filter((id) => !matching.has(id));
  if (wrong.length > 0) problems.push(`${wrong.length} recipes that do not match (${wrong.slice(0, 3).join(", ")})`);
  const missing = [...required].filter((id) => !given.has(id));
  if (missing.length > 0) problems.push(`${missing.length} matching recipes missing (${missing.slice(0, 3).join(", ")})`);
  if (given.size < least || given.size > most) problems.push(`${given.size} recipes where ${least} to ${most} were due`);
  return { exact: byField.every((ids) => ids.length <= limit), matching: matching.size, problems };
};

/**
 * The library's texts, folded once. `check` judges an answer of the index
 * (recipe ids, merged over fields) for a query under a hit limit per field.
 */
export const createSearchTruth = (documents: ReadonlyArray<TruthDocument>) => {
  // Each field of each recipe as its folded words joined by blanks: a query
  // word holds no blank, so it can only be found inside one word.
  const folded = documents.map((document) => ({
    id: document.id,
    fields: truthFields.map((field) => {
      const value = document[field];
      const texts = value == null ? [] : typeof value === "string" ? [value] : value;
      return ` ${texts.flatMap(foldedWords).join(" ")} `;
    }),
  }));

  /** Per field, the ids of the recipes with every word of the query in that field. */
  const matchesByField = (query: string): string[][] => {
    const words = [...new Set(foldedWords(query))];
    return truthFields.map((_, f) =>
      words.length === 0 ? [] : folded.filter((document) => words.every((word) => document.fields[f]!.includes(word))).map((d) => d.id),
    );
  };

  const check = (query: string, answer: ReadonlyArray<string>, limit = 100): SearchCheck => judgeAnswer(matchesByField(query), answer, limit);

  return { matchesByField, check };
};
