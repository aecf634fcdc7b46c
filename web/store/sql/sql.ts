/**
 * Statements as the worker runs them: SQL text with a "?" for every bound
 * value, so no value ever becomes part of the text.
 */

/** A value SQLite stores or returns. */
export type SqlValue = null | number | string | Uint8Array;

export interface SqlQueryOptions {
  /** Keep a prepared statement for this text and rebind it on later runs. */
  readonly prepare?: boolean;
  readonly logQueryExecutionTime?: boolean;
  readonly logExplainQueryPlan?: boolean;
}

export interface SqlQuery {
  readonly sql: string;
  readonly parameters: ReadonlyArray<SqlValue>;
  readonly options?: SqlQueryOptions;
}

/** A name spliced into the text, in double quotes with inner quotes doubled. */
interface SqlIdentifier {
  readonly type: "SqlIdentifier";
  readonly sql: string;
}

/** Text spliced in unchanged; only ever built from the store's own constants. */
export interface RawSql {
  readonly type: "RawSql";
  readonly sql: string;
}

type SqlFragment = SqlIdentifier | RawSql;

export type SqlRow = Readonly<Record<string, SqlValue>>;

export interface SqlResult {
  readonly rows: ReadonlyArray<SqlRow>;
  readonly changes: number;
}

/** What a statement can hold between its pieces; a nested statement brings its own bound values. */
type SqlPart = SqlValue | SqlFragment | SqlQuery;

const isFragment = (value: SqlPart): value is SqlFragment =>
  typeof value === "object" && value !== null && !(value instanceof Uint8Array) && "type" in value;

const isQuery = (value: SqlPart): value is SqlQuery =>
  typeof value === "object" && value !== null && !(value instanceof Uint8Array) && "parameters" in value;

const build = (
  strings: TemplateStringsArray,
  values: ReadonlyArray<SqlPart>,
  options: SqlQueryOptions | undefined,
): SqlQuery => {
  let sql = strings[0] ?? "";
  const parameters: SqlValue[] = [];
  values.forEach((value, index) => {
    if (isFragment(value)) sql += value.sql;
    else if (isQuery(value)) {
      sql += value.sql;
      parameters.push(...value.parameters);
    } else {
      sql += "?";
      parameters.push(value);
    }
    sql += strings[index + 1] ?? "";
  });
  return options ? { sql, parameters, options } : { sql, parameters };
};

interface SqlStatementBuilder {
  (strings: TemplateStringsArray, ...values: ReadonlyArray<SqlPart>): SqlQuery;
  readonly identifier: (name: string) => SqlIdentifier;
  readonly raw: (sql: string) => RawSql;
  /** The same builder; its statements run through the prepared-statement cache. */
  readonly prepared: (strings: TemplateStringsArray, ...values: ReadonlyArray<SqlPart>) => SqlQuery;
}

export const sqlStatement: SqlStatementBuilder = Object.assign(
  (strings: TemplateStringsArray, ...values: ReadonlyArray<SqlPart>) => build(strings, values, undefined),
  {
    identifier: (name: string): SqlIdentifier => ({
      type: "SqlIdentifier",
      sql: `"${name.replaceAll('"', '""')}"`,
    }),
    raw: (sql: string): RawSql => ({ type: "RawSql", sql }),
    prepared: (strings: TemplateStringsArray, ...values: ReadonlyArray<SqlPart>) =>
      build(strings, values, { prepare: true }),
  },
);
