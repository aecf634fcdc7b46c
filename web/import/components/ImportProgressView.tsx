import { Loader2 } from "lucide-react";
import type { ImportProgress } from "../importTypes";

export function ImportProgressView({ progress }: { readonly progress: ImportProgress }) {
  const extracting = progress.phase === "extracting";
  const done = extracting ? progress.extracted : progress.inserted;
  const detail = extracting ? progress.currentFile : progress.currentRecipe;
  const total = progress.total;
  const share = total > 0 ? Math.min(1, done / total) : 0;
  return (
    <div className="flex flex-col items-center gap-3 py-6 text-center" aria-live="polite">
      <Loader2 className="size-10 animate-spin text-primary" aria-hidden />
      <p className="font-medium">{extracting ? "Extracting recipes..." : "Importing recipes..."}</p>
      <p className="text-sm text-muted-foreground">
        {done} of {extracting && total === 0 ? "?" : total} recipes
      </p>
      {detail ? <p className="max-w-full truncate text-xs text-muted-foreground">{detail}</p> : null}
      <div
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(share * 100)}
        className="h-2 w-full overflow-hidden rounded-full bg-primary/20"
      >
        <div className="h-full bg-primary transition-[width]" style={{ width: `${share * 100}%` }} />
      </div>
    </div>
  );
}
