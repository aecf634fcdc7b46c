/** Ratings run from 0 to 10, two per star. */
export const clampRating = (rating: number): number => Math.min(10, Math.max(0, rating));

export interface StarBox {
  /** Offset from the left of the star row. */
  readonly left: number;
  readonly width: number;
}

/** How much of the filled overlay shows: whole stars for even values, half a star more for odd ones. */
export const ratingOverlayWidth = (rating: number, stars: ReadonlyArray<StarBox>): number => {
  const value = clampRating(rating);
  if (value <= 0) return 0;
  const star = stars[Math.ceil(value / 2) - 1];
  if (!star) return 0;
  const fraction = (value / 2) % 1 || 1;
  return star.left + star.width * fraction;
};

/** The rating under a pointer at x over a row starting at `left`. */
export const ratingAtPointer = (x: number, left: number, width: number): number =>
  width <= 0 ? 0 : clampRating(Math.round(((x - left) / width) * 10));

/** Choosing the rating already shown clears it. */
export const ratingToCommit = (chosen: number, current: number): number =>
  chosen === clampRating(current) ? 0 : chosen;

/** The rating a key moves to from `current`: a half star per arrow, a whole star per page key, either end with Home and End. */
export const ratingAtKey = (key: string, current: number): number | undefined => {
  switch (key) {
    case "ArrowRight":
    case "ArrowUp":
      return clampRating(current + 1);
    case "ArrowLeft":
    case "ArrowDown":
      return clampRating(current - 1);
    case "PageUp":
      return clampRating(current + 2);
    case "PageDown":
      return clampRating(current - 2);
    case "Home":
      return 0;
    case "End":
      return 10;
    default:
      return undefined;
  }
};
