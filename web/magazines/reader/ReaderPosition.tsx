import { cn } from "../../ui";
import { readerPosition } from "./readerTouch";

/** Dots for the cover and each recipe, or for long magazines the page count. */
export const ReaderPosition = ({ page, recipeCount }: { readonly page: number; readonly recipeCount: number }) => {
  const position = readerPosition(page, recipeCount);
  return (
    <div
      data-slot="reader-position"
      className="pointer-events-none absolute inset-x-0 bottom-[calc(env(safe-area-inset-bottom,0px)+1rem)] flex justify-center"
    >
      {position.kind === "dots" ? (
        <div className="flex items-center gap-1.5 rounded-full bg-background/70 px-2.5 py-1.5 backdrop-blur-sm">
          {Array.from({ length: position.count }, (_, i) => (
            <span
              key={i}
              data-slot="reader-dot"
              data-current={i === position.current ? "" : undefined}
              className={cn(
                "h-1.5 rounded-full transition-all duration-300",
                i === position.current ? "w-4 bg-primary" : "w-1.5 bg-foreground/20",
              )}
            />
          ))}
        </div>
      ) : (
        <span className="rounded-full bg-background/70 px-3 py-1 text-xs text-muted-foreground backdrop-blur-sm">{position.text}</span>
      )}
    </div>
  );
};
