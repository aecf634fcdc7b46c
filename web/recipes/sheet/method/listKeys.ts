import { Extension } from "@tiptap/react";
import { Plugin, PluginKey, type EditorState } from "@tiptap/pm/state";
import { liftListItem, sinkListItem } from "@tiptap/pm/schema-list";
import { isTabKey } from "../../../ui";

/** Told to keyboard users as the editor's description, and shown while the caret is in a list. */
export const listKeysHint = "In a list, Tab indents and Shift+Tab outdents. Press Escape, then Tab, to move on.";

const key = new PluginKey<boolean>("listKeys");

const caretInList = (state: EditorState) => {
  const { $from } = state.selection;
  for (let depth = $from.depth; depth > 0; depth--) if ($from.node(depth).type.name === "listItem") return true;
  return false;
};

/** Whether Escape was pressed in a list, so that the next Tab moves on. */
const released = (state: EditorState) => key.getState(state) === true;

/**
 * Inside a list Tab indents and Shift+Tab outdents the item and the focus stays in
 * the editor, even when the item cannot move: a key press never both changes the
 * method and leaves it. Escape there lets the next Tab (or Shift+Tab) move on, as
 * Tab does outside lists; a second Escape is the sheet's again.
 */
export const listKeys = Extension.create({
  name: "listKeys",
  addProseMirrorPlugins() {
    return [
      new Plugin<boolean>({
        key,
        state: {
          init: () => false,
          // Any other key that moves the caret or changes the text gives Tab back to the list.
          apply: (tr, value) => tr.getMeta(key) ?? (tr.docChanged || tr.selectionSet ? false : value),
        },
        // Heard on the element, not through the editor, which skips a key the sheet has already claimed.
        view: (view) => {
          const onKeyDown = (event: KeyboardEvent) => {
            if (event.key !== "Escape" || !caretInList(view.state) || released(view.state)) return;
            view.dispatch(view.state.tr.setMeta(key, true));
          };
          view.dom.addEventListener("keydown", onKeyDown);
          return { destroy: () => view.dom.removeEventListener("keydown", onKeyDown) };
        },
        props: {
          // The sheet leaves Escape to an element that says it takes it.
          attributes: (state): Record<string, string> => (caretInList(state) && !released(state) ? { "data-own-escape": "" } : {}),
          handleKeyDown: (view, event) => {
            const { state } = view;
            if (!caretInList(state) || released(state)) return false;
            if (!isTabKey(event) || event.altKey || event.ctrlKey || event.metaKey) return false;
            const item = state.schema.nodes["listItem"];
            if (item) (event.shiftKey ? liftListItem : sinkListItem)(item)(state, view.dispatch);
            // The sheet's focus trap would take it on from its last control.
            event.stopPropagation();
            return true;
          },
          handleDOMEvents: {
            blur: (view) => {
              if (released(view.state)) view.dispatch(view.state.tr.setMeta(key, false));
              return false;
            },
          },
        },
      }),
    ];
  },
});
