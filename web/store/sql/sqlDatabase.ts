/**
 * The worker's one way to run SQL: every failure comes back as a
 * `SqliteError` value, nothing is thrown to the caller, and groups of
 * statements run in transactions that leave nothing behind when they fail.
 */
import { err, ok, type Result } from "../types/result";
import type { SqlQuery, SqlResult } from "./sql";
import type { SqliteDriver } from "./sqliteDriver";
import { createSqliteError, type SqliteError } from "./sqliteError";
import { isSqlMutation } from "./sqlMutation";
import { createTransferableError } from "../types/transferableError";

/** The store's logger; it prints only while the store's logging is on. */
export interface SqlLogger {
  readonly log: (...args: unknown[]) => void;
}

export interface SqlDatabase {
  readonly exec: (query: SqlQuery) => Result<SqlResult, SqliteError>;
  /** For queries sent by pages: one statement that only reads, or an error. */
  readonly execReadOnly: (query: SqlQuery) => Result<SqlResult, SqliteError>;
  readonly transaction: <T, E>(callback: () => Result<T, E>) => Result<T, E | SqliteError>;
  readonly export: () => Result<Uint8Array, SqliteError>;
  readonly dispose: () => void;
}

export const openSqlDatabase = async (
  createDriver: () => Promise<SqliteDriver>,
  logger: SqlLogger,
): Promise<Result<SqlDatabase, SqliteError>> => {
  try {
    return ok(createSqlDatabase(await createDriver(), logger));
  } catch (error) {
    return err(createSqliteError(error));
  }
};

// The owner's keys and mnemonic live in darvo_config; they never reach a log.
const holdsSecrets = (query: SqlQuery) => query.sql.includes("darvo_config");

export const createSqlDatabase = (driver: SqliteDriver, logger: SqlLogger): SqlDatabase => {
  let disposed = false;

  const runLogged = (
    query: SqlQuery,
    run: () => SqlResult,
  ): Result<SqlResult, SqliteError> => {
    const secret = holdsSecrets(query);
    logger.log("[sql]", { query: secret ? { sql: query.sql } : query });
    try {
      const started = query.options?.logQueryExecutionTime ? performance.now() : 0;
      const result = run();
      if (query.options?.logQueryExecutionTime) {
        console.log(`SqliteQueryExecutionTime: ${performance.now() - started}ms`, query);
      }
      logger.log("[sql]", { result: secret ? { changes: result.changes } : result });
      return ok(result);
    } catch (error) {
      return err(createSqliteError(error));
    }
  };

  const control = (sql: string) => driver.exec({ sql, parameters: [] }, true);

  return {
    exec: (query) => runLogged(query, () => driver.exec(query, isSqlMutation(query.sql))),
    execReadOnly: (query) => runLogged(query, () => driver.execReadOnly(query)),

    transaction: <T, E>(callback: () => Result<T, E>): Result<T, E | SqliteError> => {
      const rollback = (): Result<void, unknown> => {
        logger.log("[sql] rollback");
        try {
          control("rollback;");
          return ok();
        } catch (rollbackError) {
          logger.log("[sql] rollback failed", rollbackError);
          return err(rollbackError);
        }
      };

      let result: Result<T, E>;
      try {
        logger.log("[sql] begin");
        control("begin;");
        result = callback();
        if (result.ok) {
          logger.log("[sql] commit");
          control("commit;");
          return result;
        }
      } catch (thrown) {
        const rolledBack = rollback();
        if (rolledBack.ok) return err(createSqliteError(thrown));
        return err({ ...createSqliteError(thrown), rollbackError: createTransferableError(rolledBack.error) });
      }

      const rolledBack = rollback();
      if (rolledBack.ok) return result;
      return err({
        type: "SqliteError",
        error: createTransferableError(result.error),
        rollbackError: createTransferableError(rolledBack.error),
      });
    },

    export: () => {
      try {
        return ok(driver.export());
      } catch (error) {
        return err(createSqliteError(error));
      }
    },

    dispose: () => {
      if (disposed) return;
      disposed = true;
      driver.dispose();
    },
  };
};

/**
 * Prints the engine's plan of a page query as an indented tree. A plan that
 * cannot be made is ignored: it is only a diagnostic.
 */
export const explainQueryPlan = (sqlite: SqlDatabase, query: SqlQuery): void => {
  const plan = sqlite.exec({ sql: `EXPLAIN QUERY PLAN ${query.sql}`, parameters: query.parameters });
  if (!plan.ok) return;
  const rows = plan.value.rows;
  const depthOf = (row: (typeof rows)[number]): number => {
    let depth = 0;
    let parent = row["parent"];
    // Bounded by the row count, so a malformed plan cannot loop.
    while (depth < rows.length) {
      const up = rows.find((candidate) => candidate["id"] === parent);
      if (!up) break;
      depth++;
      parent = up["parent"];
    }
    return depth;
  };
  console.log("[explainSqliteQueryPlan]", query);
  console.log(rows.map((row) => `${"  ".repeat(depthOf(row))}${String(row["detail"])}`).join("\n"));
};
