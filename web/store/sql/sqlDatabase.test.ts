import { describe, expect, it } from "vitest";
import { err, getOrThrow, ok } from "../types/result";
import { sqlStatement } from "./sql";
import { createSqlDatabase, openSqlDatabase } from "./sqlDatabase";
import { openMemoryDatabase, silentLogger } from "./sqlDatabase.testing";
import { createSqliteDriver, memoryStorage, type SqliteDriver } from "./sqliteDriver";

const countRows = (db: Awaited<ReturnType<typeof openMemoryDatabase>>) =>
  getOrThrow(db.exec(sqlStatement`select count(*) as n from t`)).rows[0]?.["n"];

describe("SqlDatabase", () => {
  it("runs plain and prepared statements and returns rows as records", async () => {
    const db = await openMemoryDatabase();
    getOrThrow(db.exec(sqlStatement`create table t (a any, b any) strict`));
    const insert = (a: number | string, b: Uint8Array | null) =>
      getOrThrow(db.exec(sqlStatement.prepared`insert into t values (${a}, ${b})`));
    expect(insert(1, new Uint8Array([7]))).toEqual({ rows: [], changes: 1 });
    expect(insert(2 ** 60, null).changes).toBe(1);
    insert("x", new Uint8Array());
    const read = sqlStatement.prepared`select a, b from t where a != ${"none"} order by rowid`;
    const expected = [
      { a: 1, b: new Uint8Array([7]) },
      { a: 2 ** 60, b: null },
      { a: "x", b: new Uint8Array() },
    ];
    expect(getOrThrow(db.exec(read))).toEqual({ rows: expected, changes: 0 });
    // The cached statement is rebound, not stale.
    expect(getOrThrow(db.exec(read)).rows).toEqual(expected);
    expect(getOrThrow(db.exec(sqlStatement`select a from t where a = ${1}`)).rows).toEqual([{ a: 1 }]);
  });

  it("returns engine failures as SqliteError values", async () => {
    const db = await openMemoryDatabase();
    const result = db.exec(sqlStatement`select * from missing`);
    expect(result.ok).toBe(false);
    if (result.ok) return;
    expect(result.error.type).toBe("SqliteError");
    expect(JSON.stringify(result.error.error)).toContain("no such table: missing");
  });

  it("refuses a configured encryption key instead of writing a plain file", async () => {
    const opened = await openSqlDatabase(
      () => createSqliteDriver("Test", { memory: false, encryptionKey: new Uint8Array(32), storage: memoryStorage }),
      silentLogger,
    );
    expect(opened.ok).toBe(false);
    if (opened.ok) return;
    expect(opened.error.type).toBe("SqliteError");
    expect(JSON.stringify(opened.error.error)).toContain("encryption is not available");
  });

  it("exports an image that starts with the file header and holds every table", async () => {
    const db = await openMemoryDatabase();
    getOrThrow(db.exec(sqlStatement`create table alpha (x any) strict`));
    getOrThrow(db.exec(sqlStatement`create table beta (y any) strict`));
    const image = getOrThrow(db.export());
    expect(new TextDecoder().decode(image.subarray(0, 16))).toBe("SQLite format 3\0");
    const text = new TextDecoder("latin1").decode(image);
    expect(text).toContain("CREATE TABLE alpha");
    expect(text).toContain("CREATE TABLE beta");
  });
});

describe("execReadOnly", () => {
  it.each([
    ["select 1 as one", true],
    ["select 1 as one; -- done\n /* and */ ;", true],
    ["select 1 as one; delete from t", false],
    ["select 1 as one; select 2", false],
    ["delete from t", false],
    ["insert into t values (1, 2) returning a", false],
    ["begin", false],
    ["savepoint s", false],
    ["attach ':memory:' as other", false],
    ["pragma user_version = 5", false],
    ["with x as (select 1 as one) select one from x", true],
  ])("%j allowed: %s", async (sql, allowed) => {
    const db = await openMemoryDatabase();
    getOrThrow(db.exec(sqlStatement`create table t (a any, b any) strict`));
    getOrThrow(db.exec(sqlStatement`insert into t values (1, 2)`));
    for (const options of [undefined, { prepare: true }]) {
      const result = db.execReadOnly({ sql, parameters: [], ...(options ? { options } : {}) });
      expect(result.ok).toBe(allowed);
    }
    // Whatever was refused wrote nothing.
    expect(countRows(db)).toBe(1);
  });
});

describe("transaction", () => {
  const setUp = async () => {
    const db = await openMemoryDatabase();
    getOrThrow(db.exec(sqlStatement`create table t (a any) strict`));
    return db;
  };

  it("commits a successful callback", async () => {
    const db = await setUp();
    const result = db.transaction(() => {
      const inserted = db.exec(sqlStatement`insert into t values (1)`);
      return inserted.ok ? ok("done") : inserted;
    });
    expect(result).toEqual(ok("done"));
    expect(countRows(db)).toBe(1);
  });

  it("rolls back everything and returns the callback's own error record", async () => {
    const db = await setUp();
    const record = { type: "SomethingFailed", detail: 1 };
    const result = db.transaction(() => {
      getOrThrow(db.exec(sqlStatement`insert into t values (1)`));
      return err(record);
    });
    expect(result.ok).toBe(false);
    if (!result.ok) expect(result.error).toBe(record);
    expect(countRows(db)).toBe(0);
  });

  it("rolls back after a failing statement and returns its SqliteError unchanged", async () => {
    const db = await setUp();
    let failure: unknown;
    const result = db.transaction(() => {
      getOrThrow(db.exec(sqlStatement`insert into t values (1)`));
      const failed = db.exec(sqlStatement`insert into nowhere values (1)`);
      failure = failed.ok ? null : failed.error;
      return failed;
    });
    expect(result.ok).toBe(false);
    if (!result.ok) expect(result.error).toBe(failure);
    expect(countRows(db)).toBe(0);
  });

  it("turns an exception in the callback into a SqliteError", async () => {
    const db = await setUp();
    const result = db.transaction(() => {
      getOrThrow(db.exec(sqlStatement`insert into t values (1)`));
      throw new Error("boom");
    });
    expect(result.ok).toBe(false);
    if (result.ok) return;
    expect(result.error).toMatchObject({ type: "SqliteError", error: { type: "TransferableError", error: { message: "boom" } } });
    expect(countRows(db)).toBe(0);
  });

  it("returns both causes when the rollback fails too", async () => {
    const real = await createSqliteDriver("Test", { memory: true, storage: memoryStorage });
    const driver: SqliteDriver = {
      ...real,
      exec: (query, isMutation) => {
        if (query.sql === "rollback;") {
          // Roll back for real, so the next transaction can begin, but report a failure.
          real.exec(query, isMutation);
          throw new Error("rollback refused");
        }
        return real.exec(query, isMutation);
      },
    };
    const db = createSqlDatabase(driver, silentLogger);
    const record = { type: "CallbackFailed" };
    const failed = db.transaction(() => err(record));
    expect(failed).toEqual(
      err({
        type: "SqliteError",
        error: { type: "TransferableError", error: record },
        rollbackError: { type: "TransferableError", error: expect.objectContaining({ message: "rollback refused" }) },
      }),
    );
    const thrown = db.transaction(() => {
      throw new Error("first");
    });
    expect(thrown).toEqual(
      err({
        type: "SqliteError",
        error: { type: "TransferableError", error: expect.objectContaining({ message: "first" }) },
        rollbackError: { type: "TransferableError", error: expect.objectContaining({ message: "rollback refused" }) },
      }),
    );
  });

  it("never logs the parameters or rows of the config table", async () => {
    const lines: unknown[] = [];
    const db = await openMemoryDatabase({ log: (...args) => lines.push(args) });
    getOrThrow(db.exec(sqlStatement`create table darvo_config (appOwnerMnemonic text) strict`));
    getOrThrow(db.exec(sqlStatement`insert into darvo_config values (${"secret words"})`));
    getOrThrow(db.exec(sqlStatement`select appOwnerMnemonic from darvo_config`));
    expect(JSON.stringify(lines)).not.toContain("secret words");
  });
});
