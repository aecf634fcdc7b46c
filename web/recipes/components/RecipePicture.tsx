import { cn } from "../../ui";

// The open book is a mask over the text colour from one stylesheet rather than
// an SVG per picture: the grid mounts a few rows of cards at once while scrolling.
const bookOpenSvg =
  "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='black' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'><path d='M12 5v16'/><path d='M20.001 19A2 2 0 0 0 22 17V5a2 2 0 0 0-1.999-2L16 3.002A5 5 0 0 0 12 5a5 5 0 0 0-4-2H4a2 2 0 0 0-2 2v12a2 2 0 0 0 1.999 2H8a5 5 0 0 1 4 2 5 5 0 0 1 4-2z'/></svg>";
const bookOpenMask = `url("data:image/svg+xml,${encodeURIComponent(bookOpenSvg)}") center/contain no-repeat`;
const bookOpenCss = `.recipe-picture-book{-webkit-mask:${bookOpenMask};mask:${bookOpenMask}}`;

/** A recipe's first picture, or the open book on a pale field when it has none. */
export function RecipePicture({ src, className, iconClassName }: { readonly src: string | undefined; readonly className?: string; readonly iconClassName?: string }) {
  if (!src) {
    return (
      <div className={cn("flex items-center justify-center bg-muted text-muted-foreground/60", className)}>
        {/* React puts one copy in the document's head, however many pictures are drawn. */}
        <style href="recipe-picture-book" precedence="default">
          {bookOpenCss}
        </style>
        <div className={cn("recipe-picture-book shrink-0 bg-current", iconClassName)} aria-hidden />
      </div>
    );
  }
  return <img src={src} alt="" loading="lazy" decoding="async" className={cn("object-cover", className)} />;
}
