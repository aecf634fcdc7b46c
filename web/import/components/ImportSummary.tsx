import { useId } from "react";
import { CheckCircle2, XCircle } from "lucide-react";
import { errorSummary } from "../errorSummary";
import type { ImportResult } from "../importTypes";

export function ImportSummary({ result }: { readonly result: ImportResult }) {
  const { lines, more } = errorSummary(result.errors);
  const errorsHeading = useId();
  return (
    <div className="flex flex-col items-center gap-3 py-4 text-center">
      {result.success ? (
        <CheckCircle2 className="size-12 text-chart-3" aria-hidden />
      ) : (
        <XCircle className="size-12 text-chart-4" aria-hidden />
      )}
      <p className="text-lg font-semibold">{result.success ? "Import Complete!" : "Import Finished with Errors"}</p>
      <p className="text-sm">
        Successfully imported <strong>{result.imported}</strong> recipes
        {result.failed > 0 ? <span className="text-chart-4"> ({result.failed} failed)</span> : null}
      </p>
      {lines.length > 0 ? (
        // A box that scrolls takes the focus, so the keys can scroll it too.
        <div
          role="region"
          aria-labelledby={errorsHeading}
          tabIndex={0}
          className="max-h-40 w-full overflow-y-auto rounded-md border bg-muted/40 p-3 text-left text-sm outline-none focus-visible:ring-2 focus-visible:ring-ring"
        >
          <p id={errorsHeading} className="mb-1 font-medium">Errors:</p>
          <ul>
            {lines.map((line, i) => (
              <li key={i} className="wrap-anywhere">
                • {line}
              </li>
            ))}
          </ul>
          {more > 0 ? <p className="mt-1 text-muted-foreground">...and {more} more</p> : null}
        </div>
      ) : null}
    </div>
  );
}
