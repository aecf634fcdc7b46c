// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { expect, it, vi } from "vitest";

const shown: Array<[string, string, Record<string, unknown>]> = [];
vi.mock("sonner", () => ({
  toast: {
    error: (title: string, options: Record<string, unknown>) => shown.push(["error", title, options]),
    success: (title: string, options: Record<string, unknown>) => shown.push(["success", title, options]),
  },
}));
vi.mock("../data", () => ({ appDatabase: {} }));
const { SaveFailureNotice } = await import("./SaveFailureNotice");

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

it("says while writes keep failing, with the reason, and says so once they are stored; nothing before", async () => {
  let failing: unknown = null;
  const listeners = new Set<() => void>();
  const db = {
    subscribeWriteFailing: (listener: () => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    getWriteFailing: () => failing as never,
  };
  const change = (next: unknown) => act(() => {
    failing = next;
    for (const listener of listeners) listener();
  });
  const root = createRoot(document.body.appendChild(document.createElement("div")));
  await act(() => root.render(<SaveFailureNotice db={db} />));
  expect(shown).toEqual([]);

  await change({ type: "SqliteError", error: { error: { message: "SQLITE_IOERR_FSYNC: disk I/O error" } } });
  await change({ type: "TimestampDriftError" });
  await change(null);
  expect(shown.map(([kind, title, options]) => [kind, title, options["description"], options["id"]])).toEqual([
    ["error", "Morvel could not save your last change", "SQLITE_IOERR_FSYNC: disk I/O error. Morvel keeps trying.", "writes-failing"],
    ["error", "Morvel could not save your last change", "Morvel keeps trying.", "writes-failing"],
    ["success", "Your last change is saved", undefined, "writes-failing"],
  ]);
  // Shown until it is stored.
  expect(shown[0]![2]["duration"]).toBe(Infinity);
  await act(() => root.unmount());
});
