import { useMemo } from "react";
import { EditorContent, EditorContext, useEditor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { useUpdateRecipe, type RecipeId } from "../../data";
import { sanitizeMethodHtml } from "../../method";
import { RichTextToolbar } from "./RichTextToolbar";
import { useDebouncedSave } from "./useDebouncedSave";

// The method's format is exactly the starter kit's, without the link and underline marks.
const methodExtensions = [StarterKit.configure({ link: false, underline: false })];

interface MethodEditorProps {
  readonly recipeId: RecipeId;
  /** The stored method HTML; read once, when the editor is made. */
  readonly initialHtml: string;
}

export function MethodEditor({ recipeId, initialHtml }: MethodEditorProps) {
  const updateRecipe = useUpdateRecipe(recipeId);
  const save = useDebouncedSave((method: string) => updateRecipe({ method }));
  const content = useMemo(() => sanitizeMethodHtml(initialHtml), [initialHtml]);
  const editor = useEditor({
    extensions: methodExtensions,
    content,
    immediatelyRender: true,
    // The editable element itself carries the name a screen reader announces.
    editorProps: { attributes: { "aria-label": "Method", "aria-multiline": "true", role: "textbox" } },
    onUpdate: ({ editor: changed }) => save(changed.getHTML()),
  });
  const context = useMemo(() => ({ editor }), [editor]);
  return (
    <EditorContext.Provider value={context}>
      <div className="method-editor rounded-lg border bg-card">
        <RichTextToolbar />
        <div className="px-4">
          <EditorContent editor={editor} />
        </div>
      </div>
    </EditorContext.Provider>
  );
}
