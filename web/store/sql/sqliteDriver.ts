/**
 * Opens SQLite's WebAssembly build and runs statements on one connection,
 * keeping a prepared statement per SQL text for statements that run often.
 * Where the file lives is the storage's business (`SqliteStorage`); the
 * driver itself only ever sees an open connection.
 */
import type { Database, PreparedStatement, Sqlite3Static } from "@sqlite.org/sqlite-wasm";
import sqlite3InitModule from "@sqlite.org/sqlite-wasm";
import type { SqlQuery, SqlResult, SqlRow, SqlValue } from "./sql";

export interface SqliteDriver {
  /** Runs one query; `isMutation` decides how a prepared statement is stepped. */
  readonly exec: (query: SqlQuery, isMutation: boolean) => SqlResult;
  /**
   * Runs a query that came from a page: it must be exactly one statement
   * that the engine reports read-only and that returns rows, else it throws.
   */
  readonly execReadOnly: (query: SqlQuery) => SqlResult;
  /** The whole database image. */
  readonly export: () => Uint8Array;
  /** Finalizes the prepared statements and closes the connection, once. */
  readonly dispose: () => void;
}

/** Where the database file lives: given the engine and the store name, an open connection. */
export interface SqliteStorage {
  readonly open: (sqlite3: Sqlite3Static, storeName: string) => Promise<Database>;
}

interface SqliteDriverOptions {
  readonly memory: boolean;
  readonly encryptionKey?: Uint8Array;
  /** Used unless `memory` is true. */
  readonly storage: SqliteStorage;
}

export const databaseFileName = "darvo1.db";

let engine: Promise<Sqlite3Static> | null = null;

/** Starts loading the engine once; every later call shares the same load. */
export const loadSqliteEngine = (): Promise<Sqlite3Static> => (engine ??= sqlite3InitModule());

export const memoryStorage: SqliteStorage = {
  open: (sqlite3) => Promise.resolve(new sqlite3.oo1.DB(":memory:", "c")),
};

export const createSqliteDriver = async (
  name: string,
  options: SqliteDriverOptions,
): Promise<SqliteDriver> => {
  const sqlite3 = await loadSqliteEngine();
  if (options.encryptionKey) {
    // This build has no cipher, and plain SQLite silently ignores the key
    // pragmas: going on would write a plain file while claiming otherwise.
    throw new Error(
      "Database encryption is not available: this SQLite build has no cipher, so an encryption key cannot be honoured.",
    );
  }
  const db = await (options.memory ? memoryStorage : options.storage).open(sqlite3, name);
  return createDriverOnConnection(sqlite3, db);
};

const createDriverOnConnection = (sqlite3: Sqlite3Static, db: Database): SqliteDriver => {
  const statements = new Map<string, PreparedStatement>();
  const readOnlyStatements = new Map<string, PreparedStatement>();
  let disposed = false;

  const cached = (cache: Map<string, PreparedStatement>, sql: string, prepare: () => PreparedStatement) => {
    let statement = cache.get(sql);
    if (!statement) {
      statement = prepare();
      cache.set(sql, statement);
    }
    return statement;
  };

  const run = (
    statement: PreparedStatement,
    parameters: ReadonlyArray<SqlValue>,
    isMutation: boolean,
  ): SqlResult => {
    try {
      if (parameters.length > 0) statement.bind(parameters as SqlValue[]);
      if (isMutation) {
        statement.step();
        return { rows: [], changes: db.changes() };
      }
      return { rows: readRows(statement), changes: 0 };
    } finally {
      resetQuietly(statement);
    }
  };

  const prepareReadOnly = (sql: string): PreparedStatement => {
    const statement = db.prepare(sql);
    const pointer = statement.pointer!;
    const compiled = sqlite3.capi.sqlite3_sql(pointer);
    const isOneReadingStatement =
      sqlite3.capi.sqlite3_stmt_readonly(pointer) !== 0 &&
      statement.columnCount > 0 &&
      isEmptyTail(sql.slice(compiled.length));
    if (!isOneReadingStatement) {
      statement.finalize();
      throw new Error("A query must be a single statement that only reads.");
    }
    return statement;
  };

  return {
    exec: (query, isMutation) => {
      if (query.options?.prepare) {
        const statement = cached(statements, query.sql, () => db.prepare(query.sql));
        return run(statement, query.parameters, isMutation);
      }
      const rows = db.exec({
        sql: query.sql,
        ...(query.parameters.length > 0 ? { bind: query.parameters as SqlValue[] } : {}),
        rowMode: "object",
        returnValue: "resultRows",
      }) as Array<Record<string, SqlValue | bigint>>;
      return { rows: rows.map(toPlainRow), changes: db.changes() };
    },
    execReadOnly: (query) => {
      if (query.options?.prepare) {
        return run(cached(readOnlyStatements, query.sql, () => prepareReadOnly(query.sql)), query.parameters, false);
      }
      const statement = prepareReadOnly(query.sql);
      try {
        return run(statement, query.parameters, false);
      } finally {
        statement.finalize();
      }
    },
    export: () => sqlite3.capi.sqlite3_js_db_export(db),
    dispose: () => {
      if (disposed) return;
      disposed = true;
      for (const statement of [...statements.values(), ...readOnlyStatements.values()]) statement.finalize();
      statements.clear();
      readOnlyStatements.clear();
      db.close();
    },
  };
};

const readRows = (statement: PreparedStatement): SqlRow[] => {
  const rows: SqlRow[] = [];
  let names: string[] | null = null;
  while (statement.step()) {
    names ??= statement.getColumnNames();
    const row: Record<string, SqlValue> = {};
    for (let index = 0; index < names.length; index++) {
      row[names[index]!] = toSqlValue(statement.get(index) as SqlValue | bigint);
    }
    rows.push(row);
  }
  return rows;
};

// Integers beyond 2^53 come back as bigint; the store only deals in numbers.
const toSqlValue = (value: SqlValue | bigint): SqlValue =>
  typeof value === "bigint" ? Number(value) : value;

const toPlainRow = (source: Record<string, SqlValue | bigint>): SqlRow => {
  const row: Record<string, SqlValue> = {};
  for (const key in source) row[key] = toSqlValue(source[key]!);
  return row;
};

const resetQuietly = (statement: PreparedStatement): void => {
  try {
    statement.reset(true);
  } catch {
    // Resetting after a failed step reports that failure again; it was already thrown.
  }
};

/** Whether what follows the first statement holds only blanks, semicolons and comments. */
const isEmptyTail = (tail: string): boolean =>
  /^[\s;]*$/.test(tail.replace(/--[^\n]*|\/\*[\s\S]*?(?:\*\/|$)/g, " "));
