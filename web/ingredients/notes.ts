import { WORD_END } from "./text";

interface NotesReading {
  clean: string;
  notes: string[];
}

// '14 oz', '400g', '1.5 L' describe the pack, not the cook: no note.
const SIZE = new RegExp(String.raw`^\d+(?:\.\d+)?\s*(?:oz|g|ml|l)${WORD_END}`, "iu");
const UNDERSCORED = /_([^_]+)_/g;
const WHITESPACE = /\s+/g;
const UNEVEN_WHITESPACE = /[^\S ]| {2}/;

function collapseWhitespace(text: string): string {
  return (UNEVEN_WHITESPACE.test(text) ? text.replace(WHITESPACE, " ") : text).trim();
}

/** For each "(" the index of its balancing ")", or -1. */
function balancingParentheses(text: string): Int32Array {
  const closeOf = new Int32Array(text.length).fill(-1);
  const open: number[] = [];
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 40) open.push(i);
    else if (c === 41) {
      const start = open.pop();
      if (start !== undefined) closeOf[start] = i;
    }
  }
  return closeOf;
}

function isSpace(text: string, index: number): boolean {
  return /\s/.test(text.charAt(index));
}

/** The inside of a nested group without the parentheses that wrap all of it ('((400g))' holds '400g'). */
function unwrappedInside(text: string, closeOf: Int32Array, open: number, close: number): string {
  let from = open + 1;
  let to = close - 1;
  for (;;) {
    while (from <= to && isSpace(text, from)) from++;
    while (to >= from && isSpace(text, to)) to--;
    if (from < to && text.charCodeAt(from) === 40 && closeOf[from] === to) {
      from++;
      to--;
    } else {
      return text.slice(from, to + 1);
    }
  }
}

interface Group {
  inside: string;
  end: number;
}

/** The parenthesised group opening at `open`, or undefined when none does. */
function groupAt(text: string, open: number, balance: () => Int32Array): Group | undefined | null {
  const firstClose = text.indexOf(")", open + 1);
  const nextOpen = text.indexOf("(", open + 1);
  if (nextOpen !== -1 && (firstClose === -1 || nextOpen < firstClose)) {
    const closeOf = balance();
    const close = closeOf[open] ?? -1;
    if (close !== -1) return { inside: unwrappedInside(text, closeOf, open, close), end: close };
  }
  if (firstClose === -1) return null;
  if (firstClose === open + 1) return undefined;
  return { inside: text.slice(open + 1, firstClose).trim(), end: firstClose };
}

function withoutParentheses(text: string, notes: string[]): string {
  let closeOf: Int32Array | undefined;
  const balance = () => (closeOf ??= balancingParentheses(text));
  let kept = "";
  let from = 0;
  let searchFrom = 0;
  for (;;) {
    const open = text.indexOf("(", searchFrom);
    if (open === -1) break;
    const group = groupAt(text, open, balance);
    if (group === null) break;
    if (group === undefined) {
      searchFrom = open + 1;
      continue;
    }
    if (group.inside !== "" && !SIZE.test(group.inside)) notes.push(group.inside);
    kept += `${text.slice(from, open)} `;
    from = searchFrom = group.end + 1;
  }
  return (kept + text.slice(from)).trim();
}

/** Takes remarks in parentheses and between underscores out of a line. */
export function extractIngredientNotes(text: string): NotesReading {
  const notes: string[] = [];
  if (!text.includes("(") && !text.includes("_")) return { clean: collapseWhitespace(text), notes };
  const withoutGroups = withoutParentheses(text, notes).replace(UNDERSCORED, (_, inside: string) => {
    const note = inside.trim();
    if (note !== "") notes.push(note);
    return " ";
  });
  return { clean: collapseWhitespace(withoutGroups), notes };
}
