/**
 * Page queries in the worker: reading a query text back into a statement,
 * running a page's queries, and remembering per page the rows last sent so
 * that only patches travel.
 */
import { err, ok, type Result } from "../types/result";
import { computePatches } from "./rowPatches";
import type { QueryPatch, QueryRow, SerializedQuery } from "./serializedQuery";
import type { SqlQuery, SqlQueryOptions, SqlValue } from "./sql";
import { explainQueryPlan, type SqlDatabase } from "./sqlDatabase";
import type { SqliteError } from "./sqliteError";

const hexToBytes = (hex: string): Uint8Array => {
  if (hex.length % 2 !== 0 || !/^[0-9a-f]*$/i.test(hex)) throw new Error("Invalid query text: malformed bytes");
  const bytes = new Uint8Array(hex.length / 2);
  for (let index = 0; index < bytes.length; index++) bytes[index] = Number.parseInt(hex.slice(index * 2, index * 2 + 2), 16);
  return bytes;
};

const isPair = (value: unknown): value is [unknown, unknown] => Array.isArray(value) && value.length === 2;

/** The statement of a query text; a text that is not one throws. */
export const deserializeQuery = (query: SerializedQuery): SqlQuery => {
  const parsed: unknown = JSON.parse(query);
  if (!Array.isArray(parsed) || parsed.length !== 3) throw new Error("Invalid query text");
  const [sql, parameters, options] = parsed as [unknown, unknown, unknown];
  if (typeof sql !== "string" || !Array.isArray(parameters) || !Array.isArray(options)) {
    throw new Error("Invalid query text");
  }
  const values = parameters.map((parameter): SqlValue => {
    if (!isPair(parameter)) throw new Error("Invalid query text: malformed parameter");
    const [tag, value] = parameter;
    if (tag === "b" && typeof value === "string") return hexToBytes(value);
    return value as SqlValue;
  });
  if (options.length === 0) return { sql, parameters: values };
  const record: Record<string, unknown> = {};
  for (const option of options) {
    if (!isPair(option) || typeof option[0] !== "string") throw new Error("Invalid query text: malformed option");
    record[option[0]] = option[1];
  }
  return { sql, parameters: values, options: record as SqlQueryOptions };
};

/** Runs page queries and remembers, per page, the rows it last sent. */
export interface QueryRowsCache {
  /**
   * Runs the queries in order and answers each with its patches against
   * the rows last sent to that page; the first failure is returned and
   * leaves the page's rows as they were.
   */
  readonly runQueries: (
    tabId: string,
    queries: ReadonlyArray<SerializedQuery>,
  ) => Result<ReadonlyArray<{ readonly query: SerializedQuery; readonly patches: ReadonlyArray<QueryPatch> }>, SqliteError>;
  /** Forgets the rows last sent to the page for these queries: its next answer to one is whole. */
  readonly release: (tabId: string, queries: ReadonlyArray<SerializedQuery>) => void;
  /** Forgets every row last sent to the page: its next answers are whole. */
  readonly forget: (tabId: string) => void;
}

/** The rows last sent, per page and query; given from outside only to look at what is held. */
export type SentRowsByTab = Map<string, Map<SerializedQuery, ReadonlyArray<QueryRow>>>;

export const createQueryRowsCache = (sqlite: SqlDatabase, byTab: SentRowsByTab = new Map()): QueryRowsCache => {
  return {
    runQueries: (tabId, queries) => {
      const produced: Array<readonly [SerializedQuery, ReadonlyArray<QueryRow>]> = [];
      for (const query of queries) {
        const statement = deserializeQuery(query);
        // Page queries run as one statement that the engine itself reports read-only.
        const result = sqlite.execReadOnly(statement);
        if (!result.ok) return err(result.error);
        if (statement.options?.logExplainQueryPlan) explainQueryPlan(sqlite, statement);
        produced.push([query, result.value.rows]);
      }
      // Kept in place: a page that scrolls through a large library asks one query per card, and
      // copying the map of all of them for every answer grew with each card seen.
      let sent = byTab.get(tabId);
      if (!sent) byTab.set(tabId, (sent = new Map()));
      const answers = produced.map(([query, rows]) => ({ query, patches: computePatches(sent.get(query), rows) }));
      for (const [query, rows] of produced) sent.set(query, rows);
      return ok(answers);
    },
    release: (tabId, queries) => {
      const sent = byTab.get(tabId);
      if (!sent) return;
      for (const query of queries) sent.delete(query);
      if (sent.size === 0) byTab.delete(tabId);
    },
    forget: (tabId) => {
      byTab.delete(tabId);
    },
  };
};
