import { useMemo, useRef, useState } from "react";
import { EditorContent, useEditor, type JSONContent } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { useRecipe, type RecipeId } from "../../data";
import { cn, useFieldProblem } from "../../ui";
import { editableAttributes, lineFits, linesProblem } from "./fieldProblems";
import { useSaveIngredientLines } from "./hooks";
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

const linesAttributes = { "aria-label": "Ingredients", role: "textbox", "aria-multiline": "true" };

interface LinesEditorProps {
  readonly saveLines: (lines: ReadonlyArray<string>) => void;
  readonly lines: ReadonlyArray<string>;
  readonly onDone: () => void;
}

// Its pending save runs when editing ends, so the list shown at rest is the stored one.
// While a line is over its limit editing does not end, so what was typed stays in view.
function LinesEditor({ saveLines, lines, onDone }: LinesEditorProps) {
  const save = useDebouncedSave(saveLines);
  const [problem, setProblem] = useState<string | undefined>(undefined);
  const held = useRef(false);
  held.current = problem !== undefined;
  const { fieldProps, message } = useFieldProblem(problem);
  const content = useMemo(() => linesDocument(lines), [lines]);
  const editor = useEditor({
    extensions: [plainParagraphs],
    content,
    autofocus: "end",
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
  const invalid = fieldProps["aria-invalid"];
  return (
    <div className="space-y-1">
      <div className={cn("ingredients-editor rounded-lg border bg-card px-3", invalid && "border-destructive")}>
        <EditorContent editor={editor} />
      </div>
      {message}
    </div>
  );
}

export function IngredientListEditor({ recipeId }: { recipeId: RecipeId }) {
  const recipe = useRecipe(recipeId);
  const saveLines = useSaveIngredientLines(recipeId);
  const [editing, setEditing] = useState<ReadonlyArray<string> | null>(null);
  if (!recipe) return null;
  const stored = recipe.ingredients.map((line) => line.item);

  if (editing) {
    return (
      <div className="space-y-2">
        <LinesEditor saveLines={saveLines} lines={editing} onDone={() => setEditing(null)} />
        <p className="text-xs text-muted-foreground">One ingredient per line. Tap outside to save.</p>
      </div>
    );
  }

  return (
    <div
      role="button"
      tabIndex={0}
      className="w-full cursor-text rounded-lg p-2 text-left hover:bg-muted/50"
      onClick={() => setEditing(stored)}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          setEditing(stored);
        }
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
