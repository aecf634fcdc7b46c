/**
 * The lengths the store refuses, checked before a write is sent: the store
 * drops a refused write silently, and every other write of its batch with it.
 * The messages say what the limit is and how far over a text is.
 */
import { maxMutationSize, packMessagePack } from "../store";

/** The longest text a `RequiredText` column takes, counted as `length` counts (UTF-16 code units). */
export const maxTextLength = 1000;
/** The largest write the store takes, in bytes of its record's MessagePack encoding. */
export const maxWriteBytes = maxMutationSize;

const count = (n: number) => n.toLocaleString("en-US");

/** "An item can be at most 1,000 characters long; this one has 1,001." */
export const tooLongMessage = (subject: string, limit: number, size: number, unit: "characters" | "bytes"): string =>
  `${subject} can be at most ${count(limit)} ${unit} long; this one has ${count(size)}.`;

/** For a column of at most 1,000 characters: what is wrong with `text`, or undefined. */
export const textTooLong = (subject: string, text: string): string | undefined =>
  text.length > maxTextLength ? tooLongMessage(subject, maxTextLength, text.length, "characters") : undefined;

/** The size the store measures of a write. */
export const writeBytes = (record: Readonly<Record<string, unknown>>): number => packMessagePack(record).length;

/** For a write whose size one field can push over the limit: what is wrong with it, or undefined. */
export const writeTooLarge = (subject: string, record: Readonly<Record<string, unknown>>): string | undefined => {
  const size = writeBytes(record);
  return size > maxWriteBytes ? tooLongMessage(subject, maxWriteBytes, size, "bytes") : undefined;
};

// Room for the record around the value: its map, the id and the column's name.
const recordRoom = 96;

/**
 * For a column whose only limit is the size of its write: what is wrong with
 * the update of the row `id` that sets `column` to `value`, or undefined.
 */
export const updateTooLarge = (subject: string, id: string, column: string, value: string | null): string | undefined => {
  // A UTF-16 code unit takes at most 3 bytes of UTF-8, so everyday texts are not measured.
  if (value === null || value.length * 3 + recordRoom <= maxWriteBytes) return undefined;
  return writeTooLarge(subject, { id, [column]: value });
};
