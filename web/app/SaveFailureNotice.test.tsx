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

it("a write failing for a minute and a half while the cook edits is stored, and the toast changes, within 30 s of the cause going away", async () => {
  const { createSimulatedStore } = await import("../store/page/storeInstance.testing");
  vi.useFakeTimers();
  shown.length = 0;
  try {
    // A long method: each change of it takes the worker half a second to write, or to fail to.
    let fixedAt = Infinity;
    const { db } = createSimulatedStore({
      cost: (message) => 50 + 500 * message.changes.length,
      fails: () => Date.now() < fixedAt,
    });
    const toasts: Array<[number, string]> = [];
    const root = createRoot(document.body.appendChild(document.createElement("div")));
    await act(() => root.render(<SaveFailureNotice db={db} />));
    const created = db.insert("todo", { title: "Soup", note: "" });
    const id = created.ok ? created.value.id : "";
    const start = Date.now();
    for (let second = 1; second <= 90; second++) {
      db.update("todo", { id, note: `edit ${second}` });
      await act(() => vi.advanceTimersByTimeAsync(1000));
      toasts.push(...shown.splice(0).map(([, title]) => [Date.now() - start, title] as [number, string]));
    }
    fixedAt = Date.now();
    while (db.hasUnstoredWrites() && Date.now() - fixedAt < 10 * 60_000) {
      await act(() => vi.advanceTimersByTimeAsync(100));
      toasts.push(...shown.splice(0).map(([, title]) => [Date.now() - start, title] as [number, string]));
    }
    const storedAfter = Date.now() - fixedAt;
    // The next attempt goes within 30 s, and itself takes the worker a moment.
    expect(storedAfter).toBeLessThanOrEqual(30_000 + 1000);
    // One toast (each failure updates it in place), then the same one saying the change is saved.
    const titles = toasts.map(([, title]) => title).filter((title, i, all) => title !== all[i - 1]);
    expect(titles).toEqual(["Morvel could not save your last change", "Your last change is saved"]);
    expect(toasts.at(-1)![0] - (fixedAt - start)).toBe(storedAfter);
    await act(() => root.unmount());
  } finally {
    vi.useRealTimers();
  }
});
