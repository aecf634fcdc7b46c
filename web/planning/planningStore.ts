import type { DarvoInstance } from "../store";
import type { AppSchema } from "../data";

/** What the planning writes and reads need of the store; tests pass an in-memory one. */
export type PlanningStore = Pick<DarvoInstance<AppSchema>, "insert" | "update" | "createQuery" | "loadQuery">;
export type QueryMaker = Pick<DarvoInstance<AppSchema>, "createQuery">;

/** A sub-list of a row, whichever form the store hands it over in. */
export const rowList = <T>(value: unknown): T[] => {
  if (Array.isArray(value)) return value as T[];
  if (typeof value === "string") {
    const parsed: unknown = JSON.parse(value);
    return Array.isArray(parsed) ? (parsed as T[]) : [];
  }
  return [];
};
