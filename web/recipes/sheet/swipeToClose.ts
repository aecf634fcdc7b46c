/** Swipe-to-close of the sheet: which touches count and when a release closes it. */
export const swipeEdgePx = 16;
const swipeDecidePx = 10;
const swipeCloseDistancePx = 80;
const swipeCloseSpeedPxPerS = 500;

/** After the first movement over 10 px: a swipe when it goes right more than it goes up or down. */
export const swipeDirection = (dx: number, dy: number): "swipe" | "scroll" | "undecided" => {
  if (Math.abs(dx) <= swipeDecidePx && Math.abs(dy) <= swipeDecidePx) return "undecided";
  return Math.abs(dy) >= Math.abs(dx) || dx <= swipeDecidePx ? "scroll" : "swipe";
};

export const swipeCloses = (distancePx: number, elapsedMs: number): boolean =>
  distancePx > swipeCloseDistancePx || (elapsedMs > 0 && (distancePx / elapsedMs) * 1000 > swipeCloseSpeedPxPerS);
