import { iconRowImage, joinClasses, tokenColour } from "../ui";

// The open book is a picture in one stylesheet rather than an SVG per
// recipe: the grid mounts a few rows of cards at once while scrolling. Drawn
// at the largest size it is shown at, and made smaller where needed.
const bookOpenPaths = [
  "M12 5v16",
  "M20.001 19A2 2 0 0 0 22 17V5a2 2 0 0 0-1.999-2L16 3.002A5 5 0 0 0 12 5a5 5 0 0 0-4-2H4a2 2 0 0 0-2 2v12a2 2 0 0 0 1.999 2H8a5 5 0 0 1 4 2 5 5 0 0 1 4-2z",
];
const bookOpenSize = 40;
let bookOpenCss: string | undefined;
const bookOpenRule = () => {
  const icon = { paths: bookOpenPaths, stroke: tokenColour("--muted-foreground"), strokeWidth: 2, opacity: 0.6 };
  const image = iconRowImage(icon, [{ left: 0, size: bookOpenSize }], bookOpenSize, bookOpenSize);
  // Longhands, so the field keeps its own background colour.
  return `.recipe-picture-book{background-image:${image};background-position:center;background-repeat:no-repeat}`;
};
/** In the muted text colour at 60 %, made at the first draw, once the theme is loaded. */
const bookOpenStyle = (): string => (bookOpenCss ??= bookOpenRule());

/** A recipe's first picture, or the open book (`iconSize` px wide) on a pale field when it has none. */
export function RecipePicture({ src, className, iconSize }: { readonly src: string | undefined; readonly className?: string; readonly iconSize: number }) {
  if (!src) {
    return (
      <div className={joinClasses("recipe-picture-book bg-muted", className)} style={{ backgroundSize: iconSize }} aria-hidden>
        {/* React puts one copy in the document's head, however many pictures are drawn. */}
        <style href="recipe-picture-book" precedence="default">
          {bookOpenStyle()}
        </style>
      </div>
    );
  }
  return <img src={src} alt="" loading="lazy" decoding="async" className={joinClasses("object-cover", className)} />;
}
