import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { EditorContent, useEditor, type JSONContent } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { useRecipe, type RecipeId } from "../../data";
import { cn, useFieldProblem } from "../../ui";
import { editableAttributes, lineFits, linesProblem } from "./fieldProblems";
import { useSaveIngredientLines } from "./hooks";
import type { EditorLine } from "./ingredientLines";
import { editorFrameClassName } from "./editorFrame";
import { useDebouncedSave } from "./useDebouncedSave";

// Plain paragraphs, one per line: no marks, blocks or drag cursors; undo only.
const plainParagraphs = StarterKit.configure({
  blockquote: false,
  bold: false,
  bulletList: false,
  code: false,
  codeBlock: false,
  dropcursor: false,
  gapcursor: false,
  hardBreak: false,
  heading: false,
  horizontalRule: false,
  italic: false,
  link: false,
  listItem: false,
  listKeymap: false,
  orderedList: false,
  strike: false,
  trailingNode: false,
  underline: false,
});

const linesDocument = (lines: ReadonlyArray<string>): JSONContent => ({
  type: "doc",
  content: (lines.length > 0 ? lines : [""]).map((line) => ({
    type: "paragraph",
    ...(line ? { content: [{ type: "text", text: line }] } : {}),
  })),
});

// Escape here leaves the editor, not the sheet around it.
const linesAttributes = { "aria-label": "Ingredients", role: "textbox", "aria-multiline": "true", "data-own-escape": "" };

interface LinesEditorProps {
  readonly saveLines: (start: ReadonlyArray<EditorLine>, lines: ReadonlyArray<string>) => EditorLine[];
  /** The stored lines the editor opens with, in the order shown. */
  readonly start: ReadonlyArray<EditorLine>;
  readonly lines: ReadonlyArray<string>;
  /** Text pasted before the editor was open, pasted in at its end once it is. */
  readonly pasted: string | undefined;
  readonly onDone: () => void;
  /** Called as Escape leaves the editor, before it ends. */
  readonly onEscape: () => void;
}

// Its pending save runs when editing ends, so the list shown at rest is the stored one.
// While a line is over its limit editing does not end, so what was typed stays in view.
// A save writes only what changed since the editor opened or last saved, so lines that
// reach the recipe from another device meanwhile are left as they are.
function LinesEditor({ saveLines, start, lines, pasted, onDone, onEscape }: LinesEditorProps) {
  const base = useRef(start);
  const save = useDebouncedSave((typed: ReadonlyArray<string>) => {
    base.current = saveLines(base.current, typed);
  });
  const [problem, setProblem] = useState<string | undefined>(undefined);
  const held = useRef(false);
  held.current = problem !== undefined;
  const { fieldProps, message } = useFieldProblem(problem);
  const content = useMemo(() => linesDocument(lines), [lines]);
  const editor = useEditor({
    extensions: [plainParagraphs],
    content,
    immediatelyRender: true,
    editorProps: { attributes: editableAttributes(linesAttributes, fieldProps) },
    onUpdate: ({ editor: changed }) => {
      const typed: string[] = [];
      changed.state.doc.forEach((node) => typed.push(node.textContent));
      setProblem(linesProblem(typed));
      const seen = new Set<string>();
      save(typed.filter((line) => line.trim() !== "" && lineFits(line) && !seen.has(line) && (seen.add(line), true)));
    },
    onBlur: () => {
      if (!held.current) onDone();
    },
  });
  // Focused as it is drawn, not a moment later: keys typed right after the click that
  // opened it would otherwise land nowhere. A paste that opened it goes in as a paste
  // into the open editor would: split into lines, and saved as typing is.
  // Once only: a suspense boundary above that hides and shows the sheet again runs this again.
  const opened = useRef(false);
  useLayoutEffect(() => {
    if (opened.current) return;
    opened.current = true;
    editor.commands.focus("end");
    if (pasted !== undefined) editor.view.pasteText(pasted);
  }, [editor, pasted]);
  const invalid = fieldProps["aria-invalid"];
  return (
    <div className="space-y-1">
      <div
        className={cn("ingredients-editor px-3", editorFrameClassName, invalid && "border-destructive")}
        // Heard here, not by the editor, which skips a key the sheet has already claimed.
        // A line over its limit keeps the editor open, as a press outside does.
        onKeyDown={(event) => {
          if (event.key !== "Escape" || held.current) return;
          onEscape();
          editor.view.dom.blur();
        }}
      >
        <EditorContent editor={editor} />
      </div>
      {message}
    </div>
  );
}

export function IngredientListEditor({ recipeId }: { recipeId: RecipeId }) {
  const recipe = useRecipe(recipeId);
  const saveLines = useSaveIngredientLines(recipeId);
  const [editing, setEditing] = useState<{
    readonly start: ReadonlyArray<EditorLine>;
    readonly lines: ReadonlyArray<string>;
    readonly pasted?: string;
  } | null>(null);
  const atRest = useRef<HTMLDivElement>(null);
  const pressed = useRef(false);
  // After editing ends by a key the focus comes back here, where the keys left off.
  const refocus = useRef(false);
  useEffect(() => {
    if (editing || !refocus.current) return;
    refocus.current = false;
    atRest.current?.focus();
  }, [editing]);
  if (!recipe) return null;
  const stored = recipe.ingredients.map((line) => line.item);
  const edit = (pasted?: string) => {
    // Pasted lines go after the stored ones, on a line of their own.
    const start = recipe.ingredients;
    setEditing((open) => open ?? (pasted === undefined ? { start, lines: stored } : { start, lines: [...stored, ""], pasted }));
  };

  if (editing) {
    return (
      <div className="space-y-2">
        <LinesEditor
          saveLines={saveLines}
          start={editing.start}
          lines={editing.lines}
          pasted={editing.pasted}
          onDone={() => setEditing(null)}
          onEscape={() => {
            refocus.current = true;
          }}
        />
        <p className="text-xs text-muted-foreground">One ingredient per line. Tap outside to save.</p>
      </div>
    );
  }

  return (
    <div
      ref={atRest}
      role="button"
      tabIndex={0}
      className="w-full cursor-text rounded-lg p-2 text-left hover:bg-muted/50"
      // A press here opens the editor on its release even when something closing elsewhere
      // moved this list away from under the pointer, so the click went to another element.
      onMouseDown={(event) => {
        if (event.button !== 0) return;
        pressed.current = true;
        document.addEventListener("mouseup", () => {
          if (pressed.current) edit();
          pressed.current = false;
        }, { once: true });
      }}
      onClick={() => {
        pressed.current = false;
        edit();
      }}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          edit();
        }
      }}
      onPaste={(event) => {
        const text = event.clipboardData.getData("text/plain");
        if (text.trim() === "") return;
        event.preventDefault();
        edit(text);
      }}
    >
      {stored.length === 0 ? (
        <span className="text-muted-foreground">Tap to add ingredients...</span>
      ) : (
        <ul className="space-y-1.5">
          {stored.map((line, index) => (
            <li key={`${index}:${line}`} className="flex gap-2">
              <span className="text-primary">•</span>
              <span>{line}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
