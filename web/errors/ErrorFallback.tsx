import { HomeIcon, RotateCcwIcon, TriangleAlertIcon } from "lucide-react";
import { Button, cn } from "../ui";
import { reloadPage } from "../shell";

export type ErrorLevel = "feature" | "page";

interface ErrorFallbackProps {
  /** Kept for the boundary's sake; its text is never shown. */
  readonly error?: unknown;
  readonly onRetry?: () => void;
  readonly level?: ErrorLevel;
  readonly title?: string;
  readonly description?: string;
}

/**
 * A fresh page on the recipes, not an in-page move: whatever failed starts
 * over, and the saved last route (maybe the failing screen) is not used.
 */
const goHome = (): void => reloadPage("/recipes");

export const ErrorFallback = ({
  onRetry,
  level = "feature",
  title = "Something went wrong",
  description = "An unexpected error occurred. Please try again.",
}: ErrorFallbackProps) => {
  const page = level === "page";
  return (
    <div role="alert" className={cn("flex items-center justify-center p-4", page ? "min-h-[400px]" : "min-h-[200px]")}>
      <div
        data-level={level}
        className={cn(
          "flex w-full flex-col gap-6",
          page ? "max-w-md rounded-xl border bg-card py-6 text-card-foreground shadow-sm" : "max-w-sm",
        )}
      >
        <div className="flex flex-col items-center gap-3 px-6 text-center">
          <div
            className={cn(
              "flex items-center justify-center rounded-full bg-destructive/10 text-destructive",
              page ? "size-16" : "size-12",
            )}
          >
            <TriangleAlertIcon className={page ? "size-8" : "size-6"} aria-hidden />
          </div>
          <div className={cn("font-serif font-semibold", page ? "text-xl" : "text-base")}>{title}</div>
        </div>
        <p className={cn("px-6 text-center text-muted-foreground", !page && "text-sm")}>{description}</p>
        <div className="flex flex-col justify-center gap-2 px-6 sm:flex-row">
          {page && (
            <Button variant="outline" onClick={goHome}>
              <HomeIcon aria-hidden />
              Go Home
            </Button>
          )}
          {onRetry && (
            <Button size={page ? "default" : "sm"} onClick={onRetry}>
              <RotateCcwIcon aria-hidden />
              Try Again
            </Button>
          )}
        </div>
      </div>
    </div>
  );
};
