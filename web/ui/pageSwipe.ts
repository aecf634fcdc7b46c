/** Sideways paging for strips of pages that follow the finger, and the edge swipe that closes a full-screen view. */

/** A touch that starts this close to the left edge is a back gesture rather than a page drag. */
export const edgeSwipeZonePx = 16;

/** The share of the width a released drag must pass to turn the page. */
const pageTurnThreshold = 0.25;

/** How far the strip follows a sideways drag, as a share of the width; resisted past either end. */
export const pageDragShare = (dx: number, width: number, page: number, pageCount: number): number => {
  const share = dx / (width || 1);
  const pastEnd = (page === 0 && share > 0) || (page === pageCount - 1 && share < 0);
  return pastEnd ? share * 0.2 : share;
};

/** The page a released drag settles on. */
export const pageAfterDrag = (share: number, page: number, pageCount: number): number => {
  if (share < -pageTurnThreshold && page < pageCount - 1) return page + 1;
  if (share > pageTurnThreshold && page > 0) return page - 1;
  return page;
};

/** A drag from the left edge closes past 80 px or when faster than 500 px a second. */
export const edgeSwipeCloses = (shift: number, elapsedMs: number): boolean =>
  shift > 80 || (shift / Math.max(elapsedMs, 1)) * 1000 > 500;
