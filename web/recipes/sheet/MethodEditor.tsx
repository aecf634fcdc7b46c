import { useMemo, useState } from "react";
import { EditorContent, EditorContext, useEditor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { updateTooLarge, useUpdateRecipe, type RecipeId } from "../../data";
import { sanitizeMethodHtml } from "../../method";
import { cn, useFieldProblem } from "../../ui";
import { RichTextToolbar } from "./RichTextToolbar";
import { editableAttributes, unsavedProblem } from "./fieldProblems";
import { editorFrameClassName } from "./editorFrame";
import { useDebouncedSave } from "./useDebouncedSave";

// The method's format is exactly the starter kit's, without the link and underline marks.
const methodExtensions = [StarterKit.configure({ link: false, underline: false })];

// The editable element itself carries the name a screen reader announces.
const methodAttributes = { "aria-label": "Method", "aria-multiline": "true", role: "textbox" };

interface MethodEditorProps {
  readonly recipeId: RecipeId;
  /** The stored method HTML; read once, when the editor is made. */
  readonly initialHtml: string;
}

export function MethodEditor({ recipeId, initialHtml }: MethodEditorProps) {
  const updateRecipe = useUpdateRecipe(recipeId);
  const save = useDebouncedSave((method: string) => updateRecipe({ method }));
  const [problem, setProblem] = useState<string | undefined>(undefined);
  const { fieldProps, message } = useFieldProblem(unsavedProblem(problem));
  const content = useMemo(() => sanitizeMethodHtml(initialHtml), [initialHtml]);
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
