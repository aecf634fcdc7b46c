// The product mark, shared by the in-page component and the icon files generated from it.

export const markTileColor = "#F2EEE5";
export const markInkColor = "#AF684B";
export const markViewBox = 128;
export const markTileRadius = 28;

/** A cooking pot with a sprout rising from it, drawn on a 128-unit square. */
export const markPaths: readonly string[] = [
  // rim with handles
  "M18 56a4 4 0 0 1 4-4h84a4 4 0 0 1 0 8H22a4 4 0 0 1-4-4z",
  // pot body
  "M28 64h72v6c0 16.6-13.4 30-30 30H58c-16.6 0-30-13.4-30-30z",
  // right leaf
  "M66 47c0-14 8.5-24.5 25-27 .5 15.5-8.5 25.5-25 27z",
  // left leaf
  "M61 47c-13 .5-21-6.5-22.5-18 12.5-1 21 5.5 22.5 18z",
];

/** The mark as a standalone SVG document (tile included), for icon files. */
export function productMarkSvg(): string {
  const paths = markPaths.map((d) => `<path d="${d}"/>`).join("");
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${markViewBox} ${markViewBox}">` +
    `<rect width="${markViewBox}" height="${markViewBox}" rx="${markTileRadius}" fill="${markTileColor}"/>` +
    `<g fill="${markInkColor}">${paths}</g></svg>\n`
  );
}
