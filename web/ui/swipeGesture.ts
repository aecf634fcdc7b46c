/** The decisions of a row that reveals its actions on a left swipe. */
const swipeDirectionThreshold = 10;

export type SwipeDirection = "undecided" | "horizontal" | "vertical";

/** A touch is decided once it has moved more than 10 px; more up-down than sideways scrolls the page. */
export const swipeDirection = (dx: number, dy: number): SwipeDirection => {
  if (Math.abs(dy) > Math.abs(dx) && Math.abs(dy) > swipeDirectionThreshold) return "vertical";
  if (Math.abs(dx) > swipeDirectionThreshold) return "horizontal";
  return "undecided";
};

/** Follows the finger from where the row was, never past closed nor more than 20 px beyond open. */
export const swipeOffset = (wasOpen: boolean, dx: number, actionsWidth: number): number =>
  Math.min(0, Math.max(-actionsWidth - 20, (wasOpen ? -actionsWidth : 0) + dx));

/** A quick flick decides by its direction; a slow drag by whether it passed half the actions. */
export const swipeOpensRow = (dx: number, elapsedMs: number, offset: number, actionsWidth: number): boolean => {
  const speed = Math.abs(dx) / Math.max(elapsedMs / 1000, 1e-3);
  if (speed > 300 && Math.abs(dx) > 30) return dx < 0;
  return offset < -actionsWidth / 2;
};
