/**
 * The method's rich text read as the blocks a cook sees, in document order: paragraphs,
 * headings, list items and loose lines of text. Cook mode makes its steps of them and
 * "Copy as Text" writes one line per block, so both show the same method.
 */

type MethodBlockKind = "paragraph" | "heading" | "item" | "line";

interface MethodBlock {
  readonly kind: MethodBlockKind;
  /** The block's own text, trimmed; a line break inside it is "\n". An item's inner lists are not in it. */
  readonly text: string;
  /** How deep a list item is nested, from 0; 0 for other blocks. */
  readonly depth: number;
  /** A list item's number ("1.") or bullet ("•"). */
  readonly marker?: string;
}

const inlineElements = new Set([
  "a", "abbr", "b", "bdi", "bdo", "cite", "code", "data", "del", "dfn", "em", "font", "i", "img", "ins", "kbd",
  "mark", "q", "s", "samp", "small", "span", "strike", "strong", "sub", "sup", "time", "u", "var", "wbr",
]);
// Their text is no part of the method.
const silentElements = new Set(["script", "style", "template", "noscript", "iframe", "frame", "frameset", "noframes"]);
const headings = new Set(["h1", "h2", "h3", "h4", "h5", "h6"]);
const isList = (name: string) => name === "ul" || name === "ol";

const nameOf = (element: Element) => element.localName.toLowerCase();

/** A block's text: line breaks and inner blocks start new lines; inner lists are left out when asked. */
const gatherText = (node: Node, out: string[], leaveOutLists: boolean): void => {
  for (let child = node.firstChild; child; child = child.nextSibling) {
    if (child.nodeType === Node.TEXT_NODE) {
      out.push(child.nodeValue ?? "");
      continue;
    }
    if (child.nodeType !== Node.ELEMENT_NODE) continue;
    const name = nameOf(child as Element);
    if (silentElements.has(name) || (leaveOutLists && isList(name))) continue;
    if (name === "br") out.push("\n");
    else if (inlineElements.has(name)) gatherText(child, out, leaveOutLists);
    else {
      out.push("\n");
      gatherText(child, out, leaveOutLists);
      out.push("\n");
    }
  }
};

const blockText = (element: Element, leaveOutLists: boolean): string => {
  const out: string[] = [];
  gatherText(element, out, leaveOutLists);
  return out
    .join("")
    .split(/\r\n|\r|\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "")
    .join("\n");
};

/** Reads the blocks of method HTML; the HTML is parsed as an inert document, so nothing in it runs or loads. */
export const methodBlocks = (html: string | null | undefined): MethodBlock[] => {
  if (!html || html.trim() === "") return [];
  const document = new DOMParser().parseFromString(html, "text/html");
  const blocks: MethodBlock[] = [];
  let loose: string[] = [];

  const endLooseText = () => {
    for (const line of loose.join("").split(/\r\n|\r|\n/)) {
      const text = line.trim();
      if (text !== "") blocks.push({ kind: "line", text, depth: 0 });
    }
    loose = [];
  };

  const add = (kind: MethodBlockKind, text: string, depth: number, marker?: string) => {
    if (text !== "") blocks.push(marker === undefined ? { kind, text, depth } : { kind, text, depth, marker });
  };

  function walkList(list: Element, depth: number): void {
    const ordered = nameOf(list) === "ol";
    const start = Number.parseInt(list.getAttribute("start") ?? "", 10);
    let number = ordered && Number.isFinite(start) ? start : 1;
    for (const child of list.children) {
      if (nameOf(child) !== "li") {
        visit(child, depth);
        continue;
      }
      addItem(child, depth, ordered ? `${number}.` : "•");
      number += 1;
    }
  }

  function addItem(item: Element, depth: number, marker: string): void {
    add("item", blockText(item, true), depth, marker);
    // The item's inner lists are the blocks that follow it, one level deeper.
    for (const inner of item.querySelectorAll("ul, ol")) {
      if (inner.parentElement?.closest("ul, ol, li") === item) walkList(inner, depth + 1);
    }
  }

  function visit(element: Element, depth: number): void {
    const name = nameOf(element);
    if (silentElements.has(name)) return;
    if (name === "br") loose.push("\n");
    else if (inlineElements.has(name)) walk(element, depth);
    else {
      endLooseText();
      if (name === "p") add("paragraph", blockText(element, false), 0);
      else if (headings.has(name)) add("heading", blockText(element, false), 0);
      else if (isList(name)) walkList(element, depth);
      else if (name === "li") addItem(element, depth, "•");
      else walk(element, depth);
      endLooseText();
    }
  }

  function walk(node: Node, depth: number): void {
    for (let child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === Node.TEXT_NODE) loose.push(child.nodeValue ?? "");
      else if (child.nodeType === Node.ELEMENT_NODE) visit(child as Element, depth);
    }
  }

  walk(document.body, 0);
  endLooseText();
  return blocks;
};

/** Plain text of the method, one line per block; list items keep their numbers or bullets, indented when nested. */
export const methodPlainText = (html: string | null | undefined): string =>
  methodBlocks(html)
    .map((block) => (block.marker === undefined ? block.text : `${"  ".repeat(block.depth)}${block.marker} ${block.text}`))
    .join("\n");
