import { useEffect } from "react";
import { toast } from "sonner";
// The module itself, not the folder: the import screens load only when opened.
import { stoppedImportText, takeStoppedImports } from "../import/stoppedImports";

/** At start, tells of each file import that a quit, a crash or a kill cut short; it stays until closed. */
export function StoppedImportNotice({ take = takeStoppedImports }: { readonly take?: () => ReturnType<typeof takeStoppedImports> }) {
  useEffect(() => {
    let shown = true;
    void take().then((stopped) => {
      if (!shown) return;
      for (const note of stopped) {
        const { title, description } = stoppedImportText(note);
        toast.warning(title, { id: `import-stopped-${note.id}`, description, duration: Infinity, closeButton: true });
      }
    });
    return () => {
      shown = false;
    };
  }, [take]);
  return null;
}
