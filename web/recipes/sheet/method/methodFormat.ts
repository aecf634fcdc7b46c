/** The method's rich-text format, and how its toolbar reads where the caret is. */
import { isActive } from "@tiptap/react";
import type { EditorState } from "@tiptap/pm/state";
import { ListItem } from "@tiptap/extension-list";
import StarterKit from "@tiptap/starter-kit";
import { listKeys } from "./listKeys";

// A list item's Tab and Shift+Tab are the list keys' to give (see listKeys.ts).
const listItemWithoutTab = ListItem.extend({
  addKeyboardShortcuts() {
    return { Enter: () => this.editor.commands.splitListItem(this.name) };
  },
});

// Exactly the starter kit's format, without the link and underline marks.
export const methodExtensions = [
  StarterKit.configure({ link: false, underline: false, listItem: false }),
  listItemWithoutTab,
  listKeys,
];

export interface ToolbarState {
  /** What the block menu's button says. */
  readonly block: string;
  readonly bold: boolean;
  readonly italic: boolean;
  readonly bulletList: boolean;
  readonly orderedList: boolean;
}

const levels = [1, 2, 3] as const;

const blockLabel = (state: EditorState): string => {
  for (const level of levels) if (isActive(state, "heading", { level })) return `Heading ${level}`;
  return isActive(state, "paragraph") ? "Paragraph" : "Text";
};

export const toolbarStateOf = (state: EditorState): ToolbarState => ({
  block: blockLabel(state),
  bold: isActive(state, "bold"),
  italic: isActive(state, "italic"),
  bulletList: isActive(state, "bulletList"),
  orderedList: isActive(state, "orderedList"),
});
