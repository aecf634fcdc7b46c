import { FileText, Upload } from "lucide-react";
import { useState, type DragEvent } from "react";
import { droppedFilePath, takeDroppedFiles } from "../../pictures";
import { isDesktopShell } from "../../shell";
import { cn } from "../../ui";

interface ChosenFile {
  readonly name: string;
  readonly size: number;
}

interface FileDropZoneProps {
  readonly file: ChosenFile | null;
  readonly extensions: readonly string[];
  readonly onBrowse: () => void;
  readonly onDropFile: (file: File) => void;
  /** A file given by its address alone, as file managers drag to the desktop window. */
  readonly onDropPath: (path: string) => void;
  /** A drop that holds no file. */
  readonly onUnusableDrop: () => void;
  readonly onClear: () => void;
}

const megabytes = (bytes: number) => `${(bytes / 1024 / 1024).toFixed(2)} MB`;

export function FileDropZone({ file, extensions, onBrowse, onDropFile, onDropPath, onUnusableDrop, onClear }: FileDropZoneProps) {
  const [dragging, setDragging] = useState(false);
  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDragging(false);
    const dropped = event.dataTransfer.files[0];
    if (dropped) return onDropFile(dropped);
    const addresses = event.dataTransfer.getData("text/uri-list");
    const path = droppedFilePath(addresses);
    if (path) return onDropPath(path);
    // A file manager's drag onto the desktop window, whose addresses the web view
    // hides: the zone takes the drop from the window, which then lends its files.
    if (isDesktopShell() && !addresses && event.dataTransfer.types.includes("text/uri-list")) {
      takeDroppedFiles({ x: event.clientX, y: event.clientY }).then(
        (paths) => (paths[0] ? onDropPath(paths[0]) : onUnusableDrop()),
        () => onUnusableDrop(),
      );
      return;
    }
    onUnusableDrop();
  };
  return (
    <div
      role="button"
      tabIndex={0}
      data-testid="import-drop-zone"
      onClick={onBrowse}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          onBrowse();
        }
      }}
      onDragOver={(event) => {
        event.preventDefault();
        setDragging(true);
      }}
      onDragLeave={() => setDragging(false)}
      onDrop={onDrop}
      className={cn(
        "flex min-h-44 cursor-pointer flex-col items-center justify-center gap-2 rounded-lg border-2 border-dashed p-6 text-center transition-colors outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50",
        dragging
          ? "border-primary bg-primary/5"
          : file
            ? "border-chart-3 bg-chart-3/5"
            : "border-muted-foreground/25 hover:border-primary/50",
      )}
    >
      {file ? (
        <>
          <FileText className="size-10 text-chart-3" aria-hidden />
          <p className="max-w-full font-medium wrap-anywhere">{file.name}</p>
          <p className="text-sm text-muted-foreground">{megabytes(file.size)}</p>
          <button
            type="button"
            className="text-sm text-primary underline-offset-4 hover:underline"
            onClick={(event) => {
              event.stopPropagation();
              onClear();
            }}
          >
            Choose different file
          </button>
        </>
      ) : (
        <>
          <Upload className="size-10 text-muted-foreground" aria-hidden />
          <p className="font-medium">Drop your file here or click to browse</p>
          <p className="text-sm text-muted-foreground">Supports: {extensions.join(", ")}</p>
        </>
      )}
    </div>
  );
}
