/**
 * The method's toolbar as a new editor made from the method's HTML will show it, with
 * the caret at the start of its first text block, where a new editor puts it. Read
 * from the HTML itself: building the editor's schema to ask it would cost the sheet's
 * first frame what making the editor after it saves.
 */
import type { ToolbarState } from "./methodFormat";

type Lists = Pick<ToolbarState, "bulletList" | "orderedList">;
type Marks = Pick<ToolbarState, "bold" | "italic">;

const noMarks: Marks = { bold: false, italic: false };
const headingLevels: Readonly<Record<string, number>> = { H1: 1, H2: 2, H3: 3, H4: 4, H5: 5, H6: 6 };
const inlineTags = new Set(["STRONG", "B", "EM", "I", "S", "STRIKE", "DEL", "CODE", "BR", "SPAN", "A", "U"]);

// The editor drops blank text between blocks and at the start of a block.
const blank = (node: Node) => node.nodeType === Node.TEXT_NODE && (node.textContent ?? "").trim() === "";
const firstOf = (nodes: NodeListOf<ChildNode>) => [...nodes].find((node) => !blank(node) && node.nodeType !== Node.COMMENT_NODE);
const isInline = (node: Node) => node.nodeType === Node.TEXT_NODE || (node instanceof Element && inlineTags.has(node.tagName));

/** The marks of the first text (or line break) of a text block, which the caret at its start takes. */
const marksAtStart = (node: Node | undefined, marks: Marks = noMarks): Marks => {
  if (!node || node.nodeType === Node.TEXT_NODE) return node ? marks : noMarks;
  if (!(node instanceof Element)) return noMarks;
  if (node.tagName === "BR") return marks;
  // Inline code takes no other mark.
  if (node.tagName === "CODE") return noMarks;
  const bold = marks.bold || node.tagName === "STRONG" || node.tagName === "B";
  const italic = marks.italic || node.tagName === "EM" || node.tagName === "I";
  return marksAtStart(firstOf(node.childNodes), { bold, italic });
};

const textBlock = (block: string, first: Node | undefined, lists: Lists): ToolbarState => ({ block, ...marksAtStart(first), ...lists });

/** Where the caret lands in a run of blocks (the method, a quotation, the rest of a list item). */
const inBlocks = (first: Node | undefined, lists: Lists): ToolbarState => {
  // Nothing, or text outside any block: the editor makes a paragraph of it.
  if (!first || isInline(first)) return textBlock("Paragraph", first, lists);
  if (!(first instanceof Element)) return textBlock("Paragraph", undefined, lists);
  const level = headingLevels[first.tagName];
  if (level !== undefined) return textBlock(level <= 3 ? `Heading ${level}` : "Text", firstOf(first.childNodes), lists);
  switch (first.tagName) {
    case "P":
      return textBlock("Paragraph", firstOf(first.childNodes), lists);
    case "UL":
    case "OL":
      return inListItem(firstOf(first.childNodes), {
        bulletList: lists.bulletList || first.tagName === "UL",
        orderedList: lists.orderedList || first.tagName === "OL",
      });
    case "BLOCKQUOTE":
      return inBlocks(firstOf(first.childNodes), lists);
    case "PRE":
      return { block: "Text", ...noMarks, ...lists };
    case "HR":
      // The rule itself is selected: no text block, no mark.
      return { block: "Text", ...noMarks, ...lists };
    default:
      return inBlocks(firstOf(first.childNodes), lists);
  }
};

/** A list item begins with a paragraph: the editor puts an empty one before anything else. */
const inListItem = (item: Node | undefined, lists: Lists): ToolbarState => {
  const first = item instanceof Element ? firstOf(item.childNodes) : undefined;
  if (!first || isInline(first)) return textBlock("Paragraph", first, lists);
  if (first instanceof Element && first.tagName === "P") return textBlock("Paragraph", firstOf(first.childNodes), lists);
  return textBlock("Paragraph", undefined, lists);
};

export const restingToolbarState = (html: string): ToolbarState => {
  const template = document.createElement("template");
  template.innerHTML = html;
  return inBlocks(firstOf(template.content.childNodes), { bulletList: false, orderedList: false });
};
