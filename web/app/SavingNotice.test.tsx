// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, expect, it, vi } from "vitest";

const shown: Array<[string, string?]> = [];
vi.mock("sonner", () => ({
  toast: {
    loading: (title: string) => shown.push(["loading", title]),
    error: (title: string) => shown.push(["error", title]),
    success: (title: string) => shown.push(["success", title]),
    dismiss: () => shown.push(["dismiss"]),
  },
}));
vi.mock("../data", () => ({ appDatabase: {} }));
const { SavingNotice } = await import("./SavingNotice");
const { SaveFailureNotice } = await import("./SaveFailureNotice");
const { quitCalledOff, quitUnderWay } = await import("./quitUnderWay");

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
afterEach(() => {
  vi.useRealTimers();
  shown.length = 0;
});

const fakeStore = () => {
  let since: number | null = null;
  let failing: unknown = null;
  const listeners = new Set<() => void>();
  const subscribe = (listener: () => void) => {
    listeners.add(listener);
    return () => listeners.delete(listener);
  };
  const db = {
    subscribeUnstoredSince: subscribe,
    getUnstoredSince: () => since,
    subscribeWriteFailing: subscribe,
    getWriteFailing: () => failing as never,
  };
  const tell = () => act(() => listeners.forEach((listener) => listener()));
  return {
    db,
    waiting: (next: number | null) => ((since = next), tell()),
    failing: (next: unknown) => ((failing = next), tell()),
  };
};

const render = async (db: ReturnType<typeof fakeStore>["db"]) => {
  const root = createRoot(document.body.appendChild(document.createElement("div")));
  await act(() =>
    root.render(
      <>
        <SaveFailureNotice db={db} />
        <SavingNotice db={db} />
      </>,
    ),
  );
  return root;
};

const after = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

it.each([
  // [ms the write waits before it is stored, what the cook is told]
  [2999, []],
  [3000, [["loading", "Saving your last change…"], ["success", "Your last change is saved"]]],
  [60_000, [["loading", "Saving your last change…"], ["success", "Your last change is saved"]]],
])("a write stored after %i ms: %j", async (waits, told) => {
  vi.useFakeTimers({ now: 50_000 });
  const store = fakeStore();
  const root = await render(store.db);
  await store.waiting(Date.now());
  await after(waits);
  await store.waiting(null);
  await after(10_000);
  expect(shown).toEqual(told);
  await act(() => root.unmount());
});

it("leaves the write the window was saving at a quit to the window, says a later one, and gives way to the failure notice", async () => {
  vi.useFakeTimers({ now: 50_000 });
  const store = fakeStore();
  const root = await render(store.db);
  await store.waiting(Date.now());
  await act(() => quitUnderWay());
  await after(5000);
  // Called off: the window goes on saying it saves this one (its page may not be able to draw).
  await act(() => quitCalledOff());
  await after(5000);
  expect(shown).toEqual([]);
  // A later write that waits is the page's to tell again.
  await store.waiting(Date.now());
  await after(3000);
  expect(shown).toEqual([["loading", "Saving your last change…"]]);
  await act(() => quitUnderWay());
  expect(shown.at(-1)).toEqual(["dismiss"]);
  await act(() => quitCalledOff());
  await store.failing({ type: "SqliteError" });
  await after(5000);
  await store.waiting(null);
  await store.failing(null);
  expect(shown.slice(-2)).toEqual([
    ["error", "Morvel could not save your last change"],
    ["success", "Your last change is saved"],
  ]);
  await act(() => root.unmount());
});
