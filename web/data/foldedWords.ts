// How the search index reads a text, on both sides (what is indexed and what
// is typed): accents and case dropped, words split at whatever is neither a
// letter nor a digit, long digit runs cut into threes, and letters of like
// sound folded together, so "Crème brûlée" and "kreme prole" are the same words.

const soundsLike: Readonly<Record<string, string>> = {
  b: "p", v: "f", w: "f", z: "s", x: "s", d: "t", n: "m", c: "k", g: "k", j: "k", q: "k", i: "e", y: "e", u: "o",
};

const foldLetters = (word: string): string => {
  let out = "";
  let last = "";
  for (const letter of word) {
    const sound = soundsLike[letter] ?? letter;
    if (sound === last) continue;
    out += sound;
    last = sound;
  }
  return out;
};

// A library's texts are written in a few thousand distinct words, so a word is
// folded once and looked up after that; the cache starts over when it grows
// past what a large library uses.
const folded = new Map<string, string>();
const cacheLimit = 200_000;

const accents = /[\u0300-\u036f]/g;
const wordBreaks = /[^\p{L}\p{N}]+/u;

/** The folded words of a text, in order, repeats kept. */
export const foldedWords = (text: string): string[] => {
  let plain = text.normalize("NFKD").replace(accents, "").toLowerCase();
  if (plain.length > 3) plain = plain.replace(/(\D)(\d{3})/g, "$1 $2").replace(/(\d{3})(\D)/g, "$1 $2").replace(/(\d{3})/g, "$1 ");
  const words: string[] = [];
  for (const word of plain.split(wordBreaks)) {
    if (word === "") continue;
    let fold = folded.get(word);
    if (fold === undefined) {
      if (folded.size >= cacheLimit) folded.clear();
      fold = foldLetters(word);
      folded.set(word, fold);
    }
    words.push(fold);
  }
  return words;
};
