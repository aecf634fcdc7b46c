/**
 * The reader's touch handling as plain steps over a touch record, so the
 * component only applies what they decide. Pages run from −1 (the cover) to
 * n − 1 for n recipes.
 */
import { edgeSwipeCloses, edgeSwipeZonePx, pageAfterDrag, pageDragShare } from "../../ui";

/** Movement up to this many px is not yet a gesture. */
const gestureSlopPx = 10;
/** Used when the reader's width cannot be measured. */
const fallbackWidthPx = 400;

export interface ReaderTouch {
  readonly x: number;
  readonly y: number;
  readonly atMs: number;
  readonly fromEdge: boolean;
  readonly vertical: boolean;
  readonly direction: "undecided" | "horizontal" | "vertical";
  /** The whole reader following the finger to the right, in px; null while it is not. */
  readonly followOffset: number | null;
  /** The drag of the pages as a share of the width. */
  readonly share: number;
}

export const touchStart = (x: number, y: number, atMs: number, readerLeft: number): ReaderTouch => ({
  x, y, atMs, fromEdge: x - readerLeft < edgeSwipeZonePx, vertical: false, direction: "undecided", followOffset: null, share: 0,
});

export const touchMove = (
  touch: ReaderTouch, x: number, y: number, page: number, recipeCount: number, width: number,
): ReaderTouch => {
  const dx = x - touch.x;
  const dy = y - touch.y;
  if (touch.fromEdge && !touch.vertical) {
    if (touch.followOffset === null && Math.abs(dy) > Math.abs(dx) && Math.abs(dy) > gestureSlopPx) {
      return { ...touch, vertical: true };
    }
    if (touch.followOffset !== null || dx > gestureSlopPx) return { ...touch, followOffset: Math.max(0, dx) };
  }
  if (touch.followOffset !== null) return { ...touch, followOffset: Math.max(0, dx) };
  let direction = touch.direction;
  if (direction === "undecided" && (Math.abs(dx) > gestureSlopPx || Math.abs(dy) > gestureSlopPx)) {
    direction = Math.abs(dx) > Math.abs(dy) ? "horizontal" : "vertical";
  }
  if (direction !== "horizontal") return { ...touch, direction };
  return { ...touch, direction, share: pageDragShare(dx, width || fallbackWidthPx, page + 1, recipeCount + 1) };
};

type TouchOutcome =
  | { readonly kind: "close" }
  | { readonly kind: "return" }
  | { readonly kind: "page"; readonly page: number };

export const touchEnd = (touch: ReaderTouch, atMs: number, page: number, recipeCount: number): TouchOutcome => {
  if (touch.followOffset !== null) {
    return edgeSwipeCloses(touch.followOffset, atMs - touch.atMs) ? { kind: "close" } : { kind: "return" };
  }
  return { kind: "page", page: pageAfterDrag(touch.share, page + 1, recipeCount + 1) - 1 };
};

/** The row of pages' shift in percent of a page: the shown page, plus the finger's drag. */
export const rowShiftPercent = (page: number, share = 0): number => (-(page + 1) + share) * 100;

export const nextPage = (page: number, recipeCount: number): number => Math.min(page + 1, recipeCount - 1);
export const previousPage = (page: number): number => Math.max(page - 1, -1);

const maxDotRecipes = 15;

type ReaderPosition =
  | { readonly kind: "dots"; readonly count: number; readonly current: number }
  | { readonly kind: "text"; readonly text: string };

/** Dots, cover first, for up to 15 recipes; beyond that a page count. */
export const readerPosition = (page: number, recipeCount: number): ReaderPosition =>
  recipeCount <= maxDotRecipes
    ? { kind: "dots", count: recipeCount + 1, current: page + 1 }
    : { kind: "text", text: page < 0 ? "Cover" : `${page + 1} / ${recipeCount}` };
