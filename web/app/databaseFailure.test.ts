import { describe, expect, it } from "vitest";
import { databaseFailure } from "./databaseFailure";

describe("databaseFailure", () => {
  const sqlite = (error: unknown) => ({ type: "SqliteError", error: { type: "TransferableError", error } });
  it.each([
    ["a database error's message", sqlite({ message: "The database file Darvo/darvo1.db is in use by another program." }), "The database file Darvo/darvo1.db is in use by another program."],
    ["a thrown text", sqlite("disk I/O error"), "disk I/O error"],
    ["a database error without words", sqlite({}), "The database reported an error it did not describe."],
    ["a sync error", { type: "SyncError", error: { message: "relay unreachable" } }, null],
    ["no error", null, null],
  ])("%s", (_, error, expected) => expect(databaseFailure(error)).toBe(expected));
});
