/**
 * What the sheet's fields say when a text is over its limit. A field keeps
 * the text and saves nothing of it; the last text that fitted stays stored.
 */
import { maxTextLength, textTooLong } from "../../data";

export const unsavedProblem = (problem: string | undefined): string | undefined =>
  problem === undefined ? undefined : `${problem} It is not saved until it is shorter.`;

/** The attributes of a rich-text editor's editable element, with what marks it invalid. */
export const editableAttributes = (
  own: Readonly<Record<string, string>>,
  field: { readonly "aria-invalid": boolean; readonly "aria-describedby": string | undefined },
): Record<string, string> => {
  const describedBy = [own["aria-describedby"], field["aria-describedby"]].filter(Boolean).join(" ");
  return { ...own, "aria-invalid": String(field["aria-invalid"]), ...(describedBy ? { "aria-describedby": describedBy } : {}) };
};

/** Whether an ingredient line fits its column. */
export const lineFits = (line: string): boolean => line.length <= maxTextLength;

/**
 * What is wrong with the typed lines (one per paragraph, counted as shown),
 * or undefined. A line over its limit is held back; the others are saved.
 */
export const linesProblem = (typed: ReadonlyArray<string>): string | undefined => {
  const said = typed.flatMap((line, index) => {
    const tooLong = textTooLong("An ingredient line", line);
    return tooLong ? [`Line ${index + 1} is not saved until it is shorter. ${tooLong}`] : [];
  });
  return said.length > 0 ? said.join(" ") : undefined;
};
