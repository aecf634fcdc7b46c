/** How a recipe page arranges its pictures; the title varies the three-picture layout from page to page. */
type CollageLayout =
  | { readonly kind: "empty" }
  | { readonly kind: "single" }
  | { readonly kind: "halves" }
  | { readonly kind: "beside" }
  | { readonly kind: "above"; readonly small: number; readonly more: number };

/** The title's UTF-16 code units summed, modulo 3. */
export const titleVariant = (title: string): number => {
  let sum = 0;
  for (let i = 0; i < title.length; i++) sum += title.charCodeAt(i);
  return sum % 3;
};

export const collageLayout = (pictureCount: number, title: string): CollageLayout => {
  if (pictureCount === 0) return { kind: "empty" };
  if (pictureCount === 1) return { kind: "single" };
  if (pictureCount === 2) return { kind: "halves" };
  if (pictureCount === 3 && titleVariant(title) !== 2) return { kind: "beside" };
  return { kind: "above", small: Math.min(pictureCount - 1, 3), more: Math.max(0, pictureCount - 4) };
};
