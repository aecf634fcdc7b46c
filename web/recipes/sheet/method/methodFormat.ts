/**
 * The method's rich-text format, and how its toolbar reads where the caret is: the
 * same for the editor and for the method drawn before the editor is made.
 */
import { createDocument, getSchema, isActive } from "@tiptap/react";
import { EditorState } from "@tiptap/pm/state";
import type { Schema } from "@tiptap/pm/model";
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

let schema: Schema | undefined;

/** The toolbar as the editor made from `html` will show it, with the caret at the start as a new editor puts it. */
export const restingToolbarState = (html: string): ToolbarState => {
  schema ??= getSchema(methodExtensions);
  return toolbarStateOf(EditorState.create({ doc: createDocument(html, schema) }));
};
