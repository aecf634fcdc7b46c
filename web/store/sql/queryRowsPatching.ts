/**
 * Turning the worker's patches into the page's rows. Rows that did not change
 * keep their identity, so components bound to them do not re-render.
 */
import { createId, type Id } from "../types/id";
import { createRandomBytes } from "../types/random";
import type { QueryPatch } from "./serializedQuery";

/** One row as the page holds it: column name to value, sub-lists already parsed. */
export type Row = Readonly<Record<string, unknown>>;
export type QueryRows = ReadonlyArray<Row>;

/** The one list every query without rows yet returns. */
export const emptyRows: QueryRows = Object.freeze([]);

/**
 * Marks texts that hold a sub-list made by `jsonArrayFrom`. Made per page
 * load, so no stored text can pass for one by accident.
 */
export const subListMarker: Id = createId(createRandomBytes());

let tabId: Id | null = null;

/** This page load's id; the worker keeps each page's last rows under it. */
export const getTabId = (): Id => (tabId ??= createId(createRandomBytes()));

const isPlainRecord = (value: unknown): value is Record<string, unknown> => {
  if (typeof value !== "object" || value === null) return false;
  const prototype: unknown = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
};

const convertValue = (value: unknown, marker: string = subListMarker): unknown => {
  if (typeof value === "string") {
    if (!value.startsWith(marker)) return value;
    return convertValue(JSON.parse(value.slice(marker.length)) as unknown, marker);
  }
  if (Array.isArray(value)) return value.map((item) => convertValue(item, marker));
  if (isPlainRecord(value)) {
    const converted: Record<string, unknown> = {};
    for (const key of Object.keys(value)) converted[key] = convertValue(value[key], marker);
    return converted;
  }
  return value;
};

const convertRow = (row: Row, marker: string): Row => convertValue(row, marker) as Row;

export const applyQueryPatches = (
  current: QueryRows,
  patches: ReadonlyArray<QueryPatch>,
  marker: string = subListMarker,
): QueryRows => {
  let rows = current;
  for (const patch of patches) {
    if (patch.op === "replaceAll") {
      rows = patch.value.map((row) => convertRow(row, marker));
    } else {
      const next = rows.slice();
      next[patch.index] = convertRow(patch.value, marker);
      rows = next;
    }
  }
  return rows;
};
