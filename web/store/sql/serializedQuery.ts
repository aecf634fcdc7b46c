/**
 * A query as one text: the JSON of [sql, parameters, options]. The text is
 * the query's identity on both sides, so equal queries must give equal text:
 * bytes become lower-case hex and options are sorted by key.
 */
import type { Brand } from "../types/brand";
import type { SqlQueryOptions, SqlValue } from "./sql";

export type SerializedQuery = string & Brand<"SerializedQuery">;

type SerializedParameter = readonly ["b", string] | readonly ["j", unknown];

const toHex = (bytes: Uint8Array): string => {
  let hex = "";
  for (const byte of bytes) hex += byte.toString(16).padStart(2, "0");
  return hex;
};

export const serializeQuery = (
  sql: string,
  parameters: ReadonlyArray<unknown>,
  options?: SqlQueryOptions,
): SerializedQuery => {
  const serializedParameters: SerializedParameter[] = parameters.map((value) =>
    value instanceof Uint8Array ? ["b", toHex(value)] : ["j", value],
  );
  const sortedOptions = Object.entries(options ?? {}).sort(([a], [b]) => a.localeCompare(b));
  return JSON.stringify([sql, serializedParameters, sortedOptions]) as SerializedQuery;
};

/** A row as the worker sends it: column name to the value SQLite returned. */
export type QueryRow = Readonly<Record<string, SqlValue>>;

export type QueryPatch =
  | { readonly op: "replaceAll"; readonly value: ReadonlyArray<QueryRow> }
  | { readonly op: "replaceAt"; readonly index: number; readonly value: QueryRow };
