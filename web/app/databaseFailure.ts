/**
 * The text of a store error that means the database itself failed (it could
 * not be opened or read), or null for any other error, such as the relay's.
 */
export const databaseFailure = (error: unknown): string | null => {
  if (typeof error !== "object" || error === null || (error as { type?: unknown }).type !== "SqliteError") return null;
  const thrown = (error as { error?: { error?: unknown } }).error?.error;
  const message = typeof thrown === "object" && thrown !== null ? (thrown as { message?: unknown }).message : thrown;
  return typeof message === "string" && message !== "" ? message : "The database reported an error it did not describe.";
};
