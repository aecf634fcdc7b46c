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
// eslint-disable-next-line no-control-regex -- the whole ASCII range, control characters too
const ascii = /^[\x00-\x7f]*$/;

// Whether a character is a letter or a digit: a table for ASCII, Unicode's
// classes for the rest, each asked once. Scanning the text by character
// codes took a third of the time splitting it with a Unicode expression did.
const wordCharacter = new Uint8Array(128).map((_, code) => (/[a-z0-9]/i.test(String.fromCharCode(code)) ? 1 : 0));
const otherCharacters = new Map<number, boolean>();
const isWordCharacter = (code: number): boolean => {
  if (code < 128) return wordCharacter[code] === 1;
  let known = otherCharacters.get(code);
  if (known === undefined) {
    known = /[\p{L}\p{N}]/u.test(String.fromCodePoint(code));
    otherCharacters.set(code, known);
  }
  return known;
};

const foldWord = (word: string): string => {
  let fold = folded.get(word);
  if (fold === undefined) {
    if (folded.size >= cacheLimit) folded.clear();
    fold = foldLetters(word);
    folded.set(word, fold);
  }
  return fold;
};

/** The folded words of a text, in order, repeats kept. */
export const foldedWords = (text: string): string[] => {
  // Plain ASCII is its own normal form.
  let plain = ascii.test(text) ? text.toLowerCase() : text.normalize("NFKD").replace(accents, "").toLowerCase();
  if (plain.length > 3 && /\d{3}/.test(plain))
    plain = plain.replace(/(\D)(\d{3})/g, "$1 $2").replace(/(\d{3})(\D)/g, "$1 $2").replace(/(\d{3})/g, "$1 ");
  const words: string[] = [];
  let start = -1;
  for (let at = 0; at < plain.length; ) {
    const code = plain.codePointAt(at)!;
    const width = code > 0xffff ? 2 : 1;
    if (isWordCharacter(code)) {
      if (start < 0) start = at;
    } else if (start >= 0) {
      words.push(foldWord(plain.slice(start, at)));
      start = -1;
    }
    at += width;
  }
  if (start >= 0) words.push(foldWord(plain.slice(start)));
  return words;
};
