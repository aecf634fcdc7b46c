import { createTransferableError, type TransferableError } from "../types/transferableError";

/** Any failure of the SQL layer: a statement, a transaction or opening the database. */
export interface SqliteError {
  readonly type: "SqliteError";
  readonly error: TransferableError;
  /** Present only when rolling back after the failure failed as well. */
  readonly rollbackError?: TransferableError;
}

export const createSqliteError = (thrown: unknown): SqliteError => ({
  type: "SqliteError",
  error: createTransferableError(thrown),
});
