/**
 * Small icons drawn in the theme's colours as background bitmaps. A CSS mask
 * over a colour would follow the theme by itself, and an SVG background would
 * stay sharp at any size, but WebKit paints both again on every frame (in
 * software in the desktop window), which made a scrolling grid of cards
 * several times slower there; a bitmap is drawn once and only copied after.
 */

const colours = new Map<string, string>();

/** The colour a theme token holds (read once), or black where no style sheet is loaded. */
export const tokenColour = (token: `--${string}`): string => {
  let colour = colours.get(token);
  if (colour === undefined) {
    colour = getComputedStyle(document.documentElement).getPropertyValue(token).trim() || "black";
    colours.set(token, colour);
  }
  return colour;
};

export interface IconPaint {
  /** Path data in a 24 by 24 box, as in an SVG `d` attribute. */
  readonly paths: ReadonlyArray<string>;
  readonly fill?: string;
  readonly stroke?: string;
  readonly strokeWidth?: number;
  readonly opacity?: number;
}

interface IconPlacement {
  readonly left: number;
  readonly size: number;
}

/**
 * A `url()` of a picture `width` by `height` CSS pixels holding the icon at
 * each placement (vertically centred), drawn at twice the pixel density or
 * the screen's, whichever is higher; "none" where there is no canvas (tests).
 */
export const iconRowImage = (icon: IconPaint, places: ReadonlyArray<IconPlacement>, width: number, height: number): string => {
  const scale = Math.max(2, Math.ceil(globalThis.devicePixelRatio || 1));
  const canvas = typeof Path2D === "undefined" ? null : document.createElement("canvas");
  const context = canvas?.getContext("2d");
  if (!canvas || !context) return "none";
  canvas.width = width * scale;
  canvas.height = height * scale;
  context.scale(scale, scale);
  context.globalAlpha = icon.opacity ?? 1;
  context.lineCap = "round";
  context.lineJoin = "round";
  // One path, so where strokes cross the colour is laid once, as a mask would.
  const path = new Path2D();
  for (const d of icon.paths) path.addPath(new Path2D(d));
  for (const { left, size } of places) {
    context.save();
    context.translate(left, (height - size) / 2);
    context.scale(size / 24, size / 24);
    if (icon.fill) {
      context.fillStyle = icon.fill;
      context.fill(path);
    }
    if (icon.stroke) {
      context.strokeStyle = icon.stroke;
      context.lineWidth = icon.strokeWidth ?? 2;
      context.stroke(path);
    }
    context.restore();
  }
  return `url("${canvas.toDataURL("image/png")}")`;
};
