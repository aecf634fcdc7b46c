import { useRef, useState } from "react";
import { fileNameOfPath, pickFile, readDroppedFile, type PickedFile } from "../../pictures";
import type { OpenDialogProps } from "../../screenDialogs";
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../../ui";
import { importerForFile, supportedImportExtensions as extensions } from "../importers";
import type { ImportProgress, ImportResult } from "../importTypes";
import { runFileImport } from "../runFileImport";
import { FileDropZone } from "./FileDropZone";
import { ImportProgressView } from "./ImportProgressView";
import { ImportSummary } from "./ImportSummary";

type Stage =
  | { readonly name: "idle" }
  | { readonly name: "importing"; readonly progress: ImportProgress }
  | { readonly name: "complete"; readonly result: ImportResult };

const alertUnsupported = (extensions: readonly string[]) =>
  window.alert(`Unsupported file type. Supported formats: ${extensions.join(", ")}`);

const unusableDropMessage = "Nothing that was dropped is a file. Drop an export file, or click to browse.";

export function ImportRecipesDialog({ open, onOpenChange }: OpenDialogProps) {
  const [stage, setStage] = useState<Stage>({ name: "idle" });
  const [file, setFile] = useState<File | PickedFile | null>(null);
  const importing = useRef(false);

  const reset = () => {
    setStage({ name: "idle" });
    setFile(null);
  };

  const changeOpen = (next: boolean) => {
    if (importing.current) return;
    if (!next) reset();
    onOpenChange(next);
  };

  const browse = async () => {
    // Inside the desktop window this is the native panel; elsewhere a file input.
    const picked = await pickFile({ accept: extensions, title: "Import Recipes" });
    if (!picked) return;
    if (!importerForFile(picked.name)) alertUnsupported(extensions);
    else setFile(picked);
  };

  const dropFile = (dropped: File) => {
    if (!importerForFile(dropped.name)) alertUnsupported(extensions);
    else setFile(dropped);
  };

  const dropPath = async (path: string) => {
    if (!importerForFile(fileNameOfPath(path))) return alertUnsupported(extensions);
    try {
      setFile(await readDroppedFile(path));
    } catch (error) {
      window.alert(`The dropped file could not be read: ${error instanceof Error ? error.message : String(error)}`);
    }
  };

  const startImport = async () => {
    if (!file) return;
    importing.current = true;
    setStage({ name: "importing", progress: { phase: "extracting", total: 0, extracted: 0 } });
    const result = await runFileImport(file, { onProgress: (progress) => setStage({ name: "importing", progress }) });
    importing.current = false;
    setStage({ name: "complete", result });
  };

  return (
    <Dialog open={open} onOpenChange={changeOpen}>
      <DialogContent showCloseButton={stage.name !== "importing"} className="sm:max-w-lg">
        <DialogHeader>
          <DialogTitle>Import Recipes</DialogTitle>
          <DialogDescription>Import your recipes from Paprika or other supported apps.</DialogDescription>
        </DialogHeader>
        {stage.name === "idle" ? (
          <>
            <FileDropZone
              file={file}
              extensions={extensions}
              onBrowse={() => void browse()}
              onDropFile={dropFile}
              onDropPath={(path) => void dropPath(path)}
              onUnusableDrop={() => window.alert(unusableDropMessage)}
              onClear={() => setFile(null)}
            />
            <DialogFooter>
              <Button variant="outline" onClick={() => changeOpen(false)}>
                Cancel
              </Button>
              {file ? <Button onClick={() => void startImport()}>Import</Button> : null}
            </DialogFooter>
          </>
        ) : stage.name === "importing" ? (
          <ImportProgressView progress={stage.progress} />
        ) : (
          <>
            <ImportSummary result={stage.result} />
            <DialogFooter>
              <Button variant="outline" onClick={reset}>
                Import More
              </Button>
              <Button onClick={() => changeOpen(false)}>Done</Button>
            </DialogFooter>
          </>
        )}
      </DialogContent>
    </Dialog>
  );
}
