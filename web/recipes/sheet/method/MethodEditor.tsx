import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { EditorContent, EditorContext, useEditor } from "@tiptap/react";
import { updateTooLarge, useUpdateRecipe, type RecipeId } from "../../../data";
import { sanitizeMethodHtml } from "../../../method";
import { cn, useFieldProblem } from "../../../ui";
import { editableAttributes, unsavedProblem } from "../fieldProblems";
import { editorFrameClassName } from "../editorFrame";
import { useDebouncedSave } from "../useDebouncedSave";
import { methodExtensions } from "./methodFormat";
import { restingToolbarState } from "./restingToolbar";
import { listKeysHintId, RichTextToolbar } from "./RichTextToolbar";

// The editable element itself carries the name a screen reader announces, and the way
// its list keys work (the toolbar's hint) as its description.
const methodAttributes = { "aria-label": "Method", "aria-multiline": "true", role: "textbox", "aria-describedby": listKeysHintId } as const;

interface MethodEditorProps {
  readonly recipeId: RecipeId;
  /** The stored method HTML; read once, when the editor is made. */
  readonly initialHtml: string;
}

/** Where the caret goes once the editor is made: where the method was pressed, or its start as a tab into it puts it. */
type Caret = { readonly x: number; readonly y: number } | "start" | null;

/**
 * Making the rich-text editor is a good part of drawing a sheet on a slow machine,
 * so the method is first shown as its HTML and the editor made right after the
 * sheet is drawn, or at once when the method is pressed or focused, before any key
 * can reach it.
 */
export function MethodEditor({ recipeId, initialHtml }: MethodEditorProps) {
  const content = useMemo(() => sanitizeMethodHtml(initialHtml), [initialHtml]);
  const resting = useMemo(() => restingToolbarState(content), [content]);
  const [made, setMade] = useState<{ readonly caret: Caret } | null>(null);
  useEffect(() => {
    if (made) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // The next frame's callbacks come once the sheet's first frame was shown.
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => {
        timer = setTimeout(() => setMade((now) => now ?? { caret: null }));
      });
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [made]);

  if (made) return <LiveMethodEditor recipeId={recipeId} content={content} caret={made.caret} />;
  return (
    <div className="space-y-1">
      <div className={cn("method-editor", editorFrameClassName)}>
        <RichTextToolbar resting={resting} />
        <div className="px-4">
          <div
            {...methodAttributes}
            aria-invalid="false"
            tabIndex={0}
            className="rich-text"
            // The press goes on in the editor: the browser would put its caret and focus
            // into this text, which is gone once the editor is drawn.
            onMouseDown={(event) => {
              if (event.button !== 0) return;
              event.preventDefault();
              setMade({ caret: { x: event.clientX, y: event.clientY } });
            }}
            onFocus={() => setMade((now) => now ?? { caret: "start" })}
            dangerouslySetInnerHTML={{ __html: content }}
          />
        </div>
      </div>
    </div>
  );
}

function LiveMethodEditor({ recipeId, content, caret }: { recipeId: RecipeId; content: string; caret: Caret }) {
  const updateRecipe = useUpdateRecipe(recipeId);
  const save = useDebouncedSave((method: string) => updateRecipe({ method }));
  const [problem, setProblem] = useState<string | undefined>(undefined);
  const { fieldProps, message } = useFieldProblem(unsavedProblem(problem));
  const editor = useEditor({
    extensions: methodExtensions,
    content,
    immediatelyRender: true,
    // The editor takes its options again on every render, so these follow the problem.
    editorProps: { attributes: editableAttributes(methodAttributes, fieldProps) },
    onUpdate: ({ editor: changed }) => {
      const html = changed.getHTML();
      const tooLarge = updateTooLarge("A method", recipeId, "method", html);
      setProblem(tooLarge);
      if (!tooLarge) save(html);
    },
  });
  // The method was pressed or focused before the editor was made: the focus goes on
  // into it as it is drawn, so the keys that follow land in it. A suspense boundary
  // above that hides the sheet and shows it again takes the focus away: it comes back.
  const focusWanted = useRef(caret !== null);
  const caretPlaced = useRef(false);
  useLayoutEffect(() => {
    if (focusWanted.current) {
      // Focused first, so the caret set next goes into the page's selection now; the
      // command alone would focus on the next frame, after keys already pressed.
      editor.view.focus();
      if (caret !== null && !caretPlaced.current) editor.commands.focus(caret === "start" ? "start" : (editor.view.posAtCoords({ left: caret.x, top: caret.y })?.pos ?? "end"));
      caretPlaced.current = true;
    }
    return () => {
      focusWanted.current = editor.view.hasFocus();
    };
  }, [editor, caret]);
  const invalid = fieldProps["aria-invalid"];
  const context = useMemo(() => ({ editor }), [editor]);
  return (
    <EditorContext.Provider value={context}>
      <div className="space-y-1">
        <div className={cn("method-editor", editorFrameClassName, invalid && "border-destructive")}>
          <RichTextToolbar />
          <div className="px-4">
            <EditorContent editor={editor} />
          </div>
        </div>
        {message}
      </div>
    </EditorContext.Provider>
  );
}
