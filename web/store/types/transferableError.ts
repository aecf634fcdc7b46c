/**
 * Anything thrown inside the database worker has to cross a postMessage
 * boundary; Error objects lose their own properties there and some values
 * cannot be cloned at all. This turns any thrown value into a record that
 * always can.
 */
export interface TransferableError {
  readonly type: "TransferableError";
  readonly error: unknown;
}

export const createTransferableError = (thrown: unknown): TransferableError => ({
  type: "TransferableError",
  error: toTransferable(thrown),
});

const toTransferable = (value: unknown): unknown =>
  value instanceof Error ? errorToRecord(value, new Set()) : cloneOrText(value);

const errorToRecord = (error: Error, seen: Set<Error>): Record<string, unknown> => {
  seen.add(error);
  const record: Record<string, unknown> = {};
  for (const key of Object.getOwnPropertyNames(error)) {
    const value: unknown = (error as unknown as Record<string, unknown>)[key];
    if (typeof value === "function") continue;
    if (value instanceof Error) {
      // A cause chain that loops back would never end.
      record[key] = seen.has(value) ? "[Circular]" : errorToRecord(value, seen);
    } else {
      record[key] = cloneOrText(value);
    }
  }
  return record;
};

const cloneOrText = (value: unknown): unknown => {
  try {
    return structuredClone(value);
  } catch {
    try {
      return String(value);
    } catch {
      return "[Unserializable Object]";
    }
  }
};
