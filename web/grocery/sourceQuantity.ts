import { formatQuantity } from "../ingredients";

/**
 * A source row's stored amount ('0.25 cup', '1.5') shown the kitchen way, as the merged
 * row is ('¼ cup', '1½'); a text that does not start with a plain number is shown as it is.
 */
export const sourceQuantityText = (stored: string): string => {
  const match = /^(\d+(?:\.\d+)?)(\s.*)?$/.exec(stored.trim());
  if (!match) return stored;
  return `${formatQuantity(Number(match[1]))}${match[2] ?? ""}`;
};
