import { describe, expect, test, vi } from "vitest";
import { jsonArrayFrom, selectAllInSubListMessage, sqlMutationInQueryMessage } from "../sql/queryBuilder";
import { getTabId, subListMarker } from "../sql/queryRowsPatching";
import { createRandomBytes } from "../types/random";
import { createStoreConsole } from "../types/storeConsole";
import { getDarvoInstance } from "./storeInstance";
import type { BrowserDeps } from "./storeInstanceTypes";
import type { SerializedQuery } from "../sql/serializedQuery";
import type { DbWorkerInput } from "../worker/workerMessages";
import { createSimulatedStore, createTestStore, testSchema } from "./storeInstance.testing";
import { retryDelayMs } from "./writeBatches";

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
const setup = createTestStore;
const schema = testSchema;

const todosQuery = (db: ReturnType<typeof setup>["db"]) =>
  db.createQuery((q) => q.selectFrom("todo").select(["id", "title"]).where("isDeleted", "is not", 1));

describe("store instance: writes", () => {
  test("starts with init and getAppOwner", () => {
    const { sent } = setup();
    expect(sent.map((m) => m.type)).toEqual(["init", "getAppOwner"]);
    const init = sent[0] as Extract<DbWorkerInput, { type: "init" }>;
    expect(init.config).toMatchObject({ name: "Darvo", maxDrift: 300000, enableLogging: false });
    expect(init.config).not.toHaveProperty("reloadUrl");
    expect([...init.dbSchema.tables["todo"]!]).toEqual(["title", "note"]);
  });

  test("three inserts in one task make one mutate, in call order, with the ids returned at once", async () => {
    const { db, sentOfType } = setup();
    const results = ["a", "b", "c"].map((title) => db.insert("todo", { title, note: null }));
    const ids = results.map((r) => (r.ok ? r.value.id : null));
    expect(new Set(ids).size).toBe(3);
    expect(ids.every((x) => typeof x === "string" && x.length === 22)).toBe(true);
    expect(sentOfType("mutate")).toEqual([]);
    await nextTask();
    const mutates = sentOfType("mutate");
    expect(mutates).toHaveLength(1);
    expect(mutates[0]!.tabId).toBe(getTabId());
    expect(mutates[0]!.changes.map((c) => [c.id, c.values["title"], c.isInsert])).toEqual([
      [ids[0], "a", true],
      [ids[1], "b", true],
      [ids[2], "c", true],
    ]);
  });

  test("a valid and an invalid write in one task send nothing; the failure is logged", async () => {
    const { db, sentOfType, printedErrors } = setup();
    const valid = db.insert("todo", { title: "ok", note: null });
    const invalid = db.insert("todo", { title: "", note: null });
    expect(valid.ok).toBe(true);
    expect(invalid).toMatchObject({ ok: false, error: { type: "Object" } });
    await nextTask();
    expect(sentOfType("mutate")).toEqual([]);
    expect(printedErrors).toHaveBeenCalledTimes(1);
  });

  test("writes of two tasks make two mutates; onlyValidate sends nothing", async () => {
    const { db, sentOfType } = setup();
    db.insert("todo", { title: "one", note: null });
    await nextTask();
    db.insert("todo", { title: "two", note: null });
    db.insert("todo", { title: "three", note: null }, { onlyValidate: true });
    await nextTask();
    expect(sentOfType("mutate").map((m) => m.changes.length)).toEqual([1, 1]);
  });

  test("an update sends only the changed columns and the deleted flag", async () => {
    const { db, sentOfType } = setup();
    const inserted = db.insert("todo", { title: "x", note: null });
    if (!inserted.ok) throw new Error("insert failed");
    db.update("todo", { id: inserted.value.id, isDeleted: 1 } as never);
    await nextTask();
    expect(sentOfType("mutate")[0]!.changes[1]).toMatchObject({
      id: inserted.value.id,
      values: {},
      isInsert: false,
      isDelete: true,
    });
  });

  test("onComplete runs after the batch's patches were applied, and only then", async () => {
    const { db, sentOfType, receive } = setup();
    const query = todosQuery(db);
    const stop = db.subscribeQuery(query)(() => {});
    const seen: unknown[] = [];
    db.insert("todo", { title: "x", note: null }, { onComplete: () => seen.push(db.getQueryRows(query)) });
    await nextTask();
    const mutate = sentOfType("mutate")[0]!;
    expect(mutate.subscribedQueries).toEqual([query]);
    // The write's own callback, and the page's note that the batch was answered.
    expect(mutate.onCompleteIds).toHaveLength(2);
    expect(seen).toEqual([]);
    receive({
      type: "onQueryPatches",
      tabId: getTabId(),
      queryPatches: [{ query, patches: [{ op: "replaceAll", value: [{ id: "1", title: "x" }] }] }],
      onCompleteIds: mutate.onCompleteIds,
    });
    expect(seen).toEqual([[{ id: "1", title: "x" }]]);
    // Echoing the id again does nothing: callbacks run once.
    receive({ type: "onQueryPatches", tabId: getTabId(), queryPatches: [], onCompleteIds: mutate.onCompleteIds });
    expect(seen).toHaveLength(1);
    stop();
  });

  test("writesStored sends this task's writes at once and resolves when every batch sent so far is stored", async () => {
    const { db, sentOfType, receive } = setup();
    expect(db.hasUnstoredWrites()).toBe(false);
    await db.writesStored();

    db.insert("todo", { title: "earlier", note: null });
    await nextTask();
    db.insert("todo", { title: "now", note: null });
    expect(db.hasUnstoredWrites()).toBe(true);
    let stored = false;
    const storing = db.writesStored().then(() => (stored = true));
    // Sent without waiting for the task to end, and only once.
    expect(sentOfType("mutate").map((m) => m.changes[0]!.values["title"])).toEqual(["earlier", "now"]);
    await nextTask();
    expect(sentOfType("mutate")).toHaveLength(2);

    const [earlier, now] = sentOfType("mutate");
    receive({ type: "onQueryPatches", tabId: getTabId(), queryPatches: [], onCompleteIds: now!.onCompleteIds });
    await nextTask();
    expect(stored).toBe(false);
    // A failed batch is never answered: the wait goes on, and the write counts as not stored.
    receive({ type: "onError", error: { type: "SqliteError" } });
    await nextTask();
    expect([stored, db.hasUnstoredWrites()]).toEqual([false, true]);
    receive({ type: "onQueryPatches", tabId: getTabId(), queryPatches: [], onCompleteIds: earlier!.onCompleteIds });
    await storing;
    expect(db.hasUnstoredWrites()).toBe(false);
  });
});

describe("store instance: writes that fail", () => {
  const titles = (message: Extract<DbWorkerInput, { type: "mutate" }>) => message.changes.map((c) => c.values["title"]);
  const stored = (message: Extract<DbWorkerInput, { type: "mutate" }>) =>
    ({ type: "onQueryPatches", tabId: getTabId(), queryPatches: [], onCompleteIds: message.onCompleteIds }) as const;
  const failed = (message: Extract<DbWorkerInput, { type: "mutate" }>) =>
    ({ type: "onError", error: { type: "SqliteError" }, failedIds: message.onCompleteIds }) as const;

  test("a failed batch goes again at once, folded with every batch sent after it; earlier answers to those do not count", async () => {
    const { db, sentOfType, receive } = setup();
    const seen: string[] = [];
    db.insert("todo", { title: "first" }, { onComplete: () => seen.push("first") });
    await nextTask();
    db.insert("todo", { title: "second" }, { onComplete: () => seen.push("second") });
    await nextTask();
    const [first, second] = sentOfType("mutate");
    let done = false;
    const storing = db.writesStored().then(() => (done = true));

    receive(failed(first!));
    const again = sentOfType("mutate").slice(2);
    // One attempt, in the order first sent, so the later write of a cell stays the later one.
    expect(again.map(titles)).toEqual([["first", "second"]]);
    expect(again[0]!.onCompleteIds[0]).not.toBe(second!.onCompleteIds[0]);
    // The worker stored "second" before "first" was sent again: that alone is not enough.
    receive(stored(second!));
    await nextTask();
    expect([done, db.hasUnstoredWrites(), seen]).toEqual([false, true, ["second"]]);

    receive(stored(again[0]!));
    await storing;
    expect([db.hasUnstoredWrites(), seen, db.getWriteFailing()]).toEqual([false, ["second", "first"], null]);
  });

  test("says since when the oldest write not yet stored waits, and tells only when that changes", async () => {
    vi.useFakeTimers({ now: 1_000_000 });
    try {
      const { db, sentOfType, receive } = setup();
      const told: Array<number | null> = [];
      db.subscribeUnstoredSince(() => told.push(db.getUnstoredSince()));
      expect(db.getUnstoredSince()).toBe(null);
      db.insert("todo", { title: "first" });
      await vi.advanceTimersByTimeAsync(500);
      db.insert("todo", { title: "second" });
      await vi.advanceTimersByTimeAsync(0);
      const [first, second] = sentOfType("mutate");
      // A later write does not make the wait look shorter.
      expect(told).toEqual([1_000_000]);
      receive(stored(first!));
      expect(told).toEqual([1_000_000, 1_000_500]);
      // Failing and sent again, it still waits since it was first handed over.
      receive(failed(second!));
      expect(db.getUnstoredSince()).toBe(1_000_500);
      receive(stored(sentOfType("mutate").at(-1)!));
      expect(told).toEqual([1_000_000, 1_000_500, null]);
    } finally {
      vi.useRealTimers();
    }
  });

  test("writes made meanwhile wait behind a batch that failed, also while it is on its way again; one failing three times is reported until stored", async () => {
    vi.useFakeTimers();
    try {
      const { db, sentOfType, receive } = setup();
      const reports: unknown[] = [];
      db.subscribeWriteFailing(() => reports.push(db.getWriteFailing()));
      db.insert("todo", { title: "stuck" });
      await vi.advanceTimersByTimeAsync(0);
      receive(failed(sentOfType("mutate").at(-1)!));
      receive(failed(sentOfType("mutate").at(-1)!));
      expect(sentOfType("mutate")).toHaveLength(2);
      db.insert("todo", { title: "later" });
      await vi.advanceTimersByTimeAsync(999);
      expect(sentOfType("mutate")).toHaveLength(2);
      await vi.advanceTimersByTimeAsync(1);
      expect(sentOfType("mutate").slice(2).map(titles)).toEqual([["stuck", "later"]]);
      expect(reports).toEqual([]);
      // On its way: what is written now waits for its answer.
      db.insert("todo", { title: "meanwhile" });
      await vi.advanceTimersByTimeAsync(0);
      expect(sentOfType("mutate")).toHaveLength(3);

      receive(failed(sentOfType("mutate")[2]!));
      expect(reports).toEqual([{ type: "SqliteError" }]);
      // The third wait is twice the second.
      await vi.advanceTimersByTimeAsync(1999);
      expect(sentOfType("mutate")).toHaveLength(3);
      await vi.advanceTimersByTimeAsync(1);
      expect(sentOfType("mutate").slice(3).map(titles)).toEqual([["stuck", "later", "meanwhile"]]);
      db.insert("todo", { title: "after" });
      await vi.advanceTimersByTimeAsync(0);
      receive(stored(sentOfType("mutate")[3]!));
      expect(reports).toEqual([{ type: "SqliteError" }, null]);
      // Stored: what waited goes now.
      expect(sentOfType("mutate").slice(4).map(titles)).toEqual([["after"]]);
      receive(stored(sentOfType("mutate")[4]!));
      expect(db.hasUnstoredWrites()).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  test("retries of a write that keeps failing come at most 30 s apart, counted from when the failed attempt was sent", async () => {
    vi.useFakeTimers();
    try {
      // Each attempt takes the worker 5 s to fail, as a large write to a full disk can.
      const { db, posts } = createSimulatedStore({ cost: () => 5000, fails: () => true });
      db.insert("todo", { title: "stuck" });
      await vi.advanceTimersByTimeAsync(4 * 60_000);
      const gaps = posts.slice(1).map((post, i) => (post.at - posts[i]!.at) / 1000);
      // The waits 0, 1, 2 and 4 s are over by the time each failure is known; then 8, 16, and 30 s from then on.
      expect(gaps.slice(0, 9)).toEqual([5, 5, 5, 5, 8, 16, 30, 30, 30]);
      expect(Math.max(...gaps)).toBe(30);
    } finally {
      vi.useRealTimers();
    }
  });

  test.each([
    [1, 0],
    [2, 1000],
    [3, 2000],
    [6, 16_000],
    [7, 30_000],
    [8, 30_000],
    [60, 30_000],
  ])("after %i failures in a row the next attempt waits %i ms", (failures, wait) => {
    expect(retryDelayMs(failures)).toBe(wait);
  });

  test("the worker's answers count as progress only while a write is on its way to it", async () => {
    vi.useFakeTimers();
    try {
      const { db, sentOfType, receive } = setup();
      const other = { type: "onSyncStatus", status: { unconfirmedChanges: false, relayUnreachable: null } } as const;
      receive(other);
      expect(db.writeProgress()).toBe(0);
      db.insert("todo", { title: "stuck" });
      await vi.advanceTimersByTimeAsync(0);
      receive(other);
      expect(db.writeProgress()).toBe(1);
      receive(failed(sentOfType("mutate").at(-1)!));
      receive(failed(sentOfType("mutate").at(-1)!));
      // Waiting to be sent again: the worker answering others is no progress for it.
      receive(other);
      expect(db.writeProgress()).toBe(1);
      await vi.advanceTimersByTimeAsync(1000);
      // Sent again, with a newer write waiting behind it: the worker moves it on.
      db.insert("todo", { title: "behind it" });
      await vi.advanceTimersByTimeAsync(0);
      receive(other);
      expect(db.writeProgress()).toBe(2);
      receive(stored(sentOfType("mutate").at(-1)!));
      expect(db.writeProgress()).toBe(3);
    } finally {
      vi.useRealTimers();
    }
  });

  test("a new worker gets every unstored batch at once, a failed one waiting for its next try included", async () => {
    vi.useFakeTimers();
    try {
      const { db, sentOfType, receive, takeover } = setup();
      db.insert("todo", { title: "stuck" });
      await vi.advanceTimersByTimeAsync(0);
      receive(failed(sentOfType("mutate").at(-1)!));
      receive(failed(sentOfType("mutate").at(-1)!));
      db.insert("todo", { title: "later" });
      await vi.advanceTimersByTimeAsync(0);
      takeover();
      expect(sentOfType("mutate").map(titles)).toEqual([["stuck"], ["stuck"], ["stuck", "later"]]);
      // Its wait was for the old worker: nothing more goes when it ends.
      await vi.advanceTimersByTimeAsync(60_000);
      expect(sentOfType("mutate")).toHaveLength(3);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("store instance: queries", () => {
  test("createQuery refuses SQL that writes, by whole words only", () => {
    const { db } = setup();
    expect(() => db.createQuery((q) => q.updateTable("todo").set({ title: "x" } as never) as never)).toThrow(
      sqlMutationInQueryMessage,
    );
    expect(sqlMutationInQueryMessage).toMatch(/^SQL mutation \(INSERT, UPDATE, DELETE, etc\.\) isn't allowed/);
    expect(sqlMutationInQueryMessage).toMatch(/For mutations, use Darvo Mutation API\.$/);
    const query = db.createQuery((q) => q.selectFrom("todo").select(["updatedAt"]));
    expect(JSON.parse(query)).toEqual(['select "updatedAt" from "todo"', [], []]);
  });

  test("the same query gives the same text; bytes go as hex, options sorted", () => {
    const { db } = setup();
    const build = () =>
      db.createQuery((q) => q.selectFrom("todo").select("id").where("note", "=", new Uint8Array([1, 171]) as never), {
        prepare: true,
        logQueryExecutionTime: false,
      });
    expect(build()).toBe(build());
    expect(JSON.parse(build())).toEqual([
      'select "id" from "todo" where "note" = ?',
      [["b", "01ab"]],
      [
        ["logQueryExecutionTime", false],
        ["prepare", true],
      ],
    ]);
  });

  test("loadQuery twice in one task sends one query and gives one promise", async () => {
    const { db, sentOfType, receive } = setup();
    const query = todosQuery(db);
    const first = db.loadQuery(query);
    const second = db.loadQuery(query);
    expect(second).toBe(first);
    await nextTask();
    expect(sentOfType("query")).toEqual([{ type: "query", tabId: getTabId(), queries: [query] }]);
    const rows = [{ id: "1", title: "a" }];
    receive({ type: "onQueryPatches", tabId: getTabId(), queryPatches: [{ query, patches: [{ op: "replaceAll", value: rows }] }], onCompleteIds: [] });
    await expect(first).resolves.toEqual(rows);
    expect(first).toMatchObject({ status: "fulfilled", value: rows });
  });

  const numbered = (db: ReturnType<typeof setup>["db"], count: number) =>
    Array.from({ length: count }, (_, n) => db.createQuery((q) => q.selectFrom("todo").select("id").where("title", "=", `t${n}`)));

  test("background loads go a few to a message, four messages on their way at a time, after what is waited for", async () => {
    const { db, sentOfType, receive } = setup();
    const queries = numbered(db, 18);
    const waited = todosQuery(db);
    const loads = queries.map((query) => db.loadQuery(query, { background: true }));
    void db.loadQuery(waited);
    await nextTask();
    const background = (from: number, to: number) => ({ type: "query", tabId: getTabId(), queries: queries.slice(from, to), background: true });
    expect(sentOfType("query")).toEqual([{ type: "query", tabId: getTabId(), queries: [waited] }, background(0, 4), background(4, 8), background(8, 12), background(12, 16)]);
    const answerAll = (asked: ReadonlyArray<SerializedQuery>) =>
      receive({ type: "onQueryPatches", tabId: getTabId(), queryPatches: asked.map((query) => ({ query, patches: [{ op: "replaceAll", value: [] }] })), onCompleteIds: [] });
    answerAll(queries.slice(4, 8));
    await nextTask();
    expect(sentOfType("query").slice(5)).toEqual([background(16, 18)]);
    for (const from of [0, 8, 12, 16]) answerAll(queries.slice(from, Math.min(from + 4, 18)));
    await expect(Promise.all(loads)).resolves.toHaveLength(18);
    await nextTask();
    expect(sentOfType("query")).toHaveLength(6);
  });

  test("a background load waited for meanwhile is asked at once; one answered otherwise, or failed, is not waited on", async () => {
    const { db, sentOfType, receive, answer } = setup();
    const queries = numbered(db, 19);
    for (const query of queries) void db.loadQuery(query, { background: true });
    await nextTask();
    // Waited for now: asked at once, and no more in the background.
    void db.loadQuery(queries[17]!);
    // Another tab's write: the queries on their way are asked again, those not yet sent come in their turn.
    receive({ type: "refreshQueries" });
    await nextTask();
    expect(sentOfType("query").slice(4).map((m) => [m.queries, m.background])).toEqual([
      [[...queries.slice(0, 16), queries[17]], undefined],
      [[queries[17]], undefined],
    ]);
    answer(queries[16]!, [{ op: "replaceAll", value: [] }]);
    // A background message failed: the rest still goes.
    receive({ type: "onError", error: { type: "SqliteError" }, failedBackground: { tabId: getTabId(), queries: queries.slice(0, 4) } });
    await nextTask();
    expect(sentOfType("query").at(-1)).toEqual({ type: "query", tabId: getTabId(), queries: [queries[18]], background: true });
  });

  test("answers for another tab change nothing", async () => {
    const { db, receive } = setup();
    const query = todosQuery(db);
    const load = db.loadQuery(query);
    receive({ type: "onQueryPatches", tabId: "AAAAAAAAAAAAAAAAAAAAAA" as never, queryPatches: [{ query, patches: [{ op: "replaceAll", value: [{ id: "x" }] }] }], onCompleteIds: [] });
    expect(db.getQueryRows(query)).toEqual([]);
    expect(load).toMatchObject({ status: "pending" });
  });

  test("patches keep the identity of unchanged lists and rows; subscribers hear only real changes", () => {
    const { db, receive } = setup();
    const query = todosQuery(db);
    const other = db.createQuery((q) => q.selectFrom("todo").select("title"));
    const listener = vi.fn();
    const stop = db.subscribeQuery(query)(listener);
    const answer = (q: SerializedQuery, patches: never[] | object[]) =>
      receive({ type: "onQueryPatches", tabId: getTabId(), queryPatches: [{ query: q, patches: patches as never }], onCompleteIds: [] });
    answer(query, [{ op: "replaceAll", value: [{ id: "1" }, { id: "2" }, { id: "3" }] }]);
    expect(listener).toHaveBeenCalledTimes(1);
    const before = db.getQueryRows(query);
    answer(query, []);
    answer(other, [{ op: "replaceAll", value: [{ title: "x" }] }]);
    expect(db.getQueryRows(query)).toBe(before);
    expect(listener).toHaveBeenCalledTimes(1);
    answer(query, [{ op: "replaceAt", index: 1, value: { id: "two" } }]);
    const after = db.getQueryRows(query);
    expect(listener).toHaveBeenCalledTimes(2);
    expect(after.map((r) => r["id"])).toEqual(["1", "two", "3"]);
    expect(after[0]).toBe(before[0]);
    expect(after[2]).toBe(before[2]);
    stop();
    answer(query, [{ op: "replaceAll", value: [] }]);
    expect(listener).toHaveBeenCalledTimes(2);
  });

  test("refreshQueries with this tab's id is ignored; another tab's re-asks loaded and subscribed queries", async () => {
    const { db, sentOfType, receive } = setup();
    const loaded = todosQuery(db);
    const subscribed = db.createQuery((q) => q.selectFrom("todo").select("title"));
    void db.loadQuery(loaded);
    const stop = db.subscribeQuery(subscribed)(() => {});
    await nextTask();
    const before = sentOfType("query").length;
    receive({ type: "refreshQueries", tabId: getTabId() });
    expect(sentOfType("query")).toHaveLength(before);
    receive({ type: "refreshQueries" });
    expect(sentOfType("query").at(-1)!.queries).toEqual([loaded, subscribed]);
    stop();
  });

  // A screen reads a query when it renders and subscribes once shown; in between, a write,
  // a new worker or another tab's write forgets the load. The shown screen must not wait for
  // rows it already shows (its next render, a keystroke, would be hidden and lost), and the
  // rows are asked for again, since a write may have changed them meanwhile.
  const forgetters: ReadonlyArray<[string, (store: ReturnType<typeof setup>) => Promise<void> | void]> = [
    ["a write of this page", async ({ db }) => {
      db.insert("todo", { title: "meanwhile" });
      await nextTask();
    }],
    ["a takeover", ({ takeover }) => takeover()],
    ["another tab's write", ({ receive }) => receive({ type: "refreshQueries" })],
  ];
  test.each(forgetters)("rows a screen showed stay answered after %s before it subscribed", async (_, forget) => {
    const store = setup();
    const { db, sentOfType, answer } = store;
    const query = todosQuery(db);
    const rows = [{ id: "1", title: "a" }];
    void db.loadQuery(query);
    await nextTask();
    answer(query, [{ op: "replaceAll", value: rows }]);
    await forget(store);
    const asked = sentOfType("query").length;
    const stop = db.subscribeQuery(query)(() => {});
    expect(db.loadQuery(query)).toMatchObject({ status: "fulfilled", value: rows });
    await nextTask();
    expect(sentOfType("query").slice(asked).flatMap((m) => m.queries)).toEqual([query]);
    // The new answer reaches the kept load.
    const after = [{ id: "1", title: "a" }, { id: "2", title: "meanwhile" }];
    answer(query, [{ op: "replaceAll", value: after }]);
    expect(db.loadQuery(query)).toMatchObject({ status: "fulfilled", value: after });
    stop();
  });

  test("an answer asked for before a write is not the last word for a query subscribed meanwhile", async () => {
    const { db, sentOfType, answer } = setup();
    const query = todosQuery(db);
    void db.loadQuery(query);
    await nextTask();
    db.insert("todo", { title: "meanwhile" });
    await nextTask();
    const stop = db.subscribeQuery(query)(() => {});
    const asked = sentOfType("query").length;
    answer(query, [{ op: "replaceAll", value: [] }]);
    expect(db.loadQuery(query)).toMatchObject({ status: "fulfilled", value: [] });
    await nextTask();
    expect(sentOfType("query").slice(asked).flatMap((m) => m.queries)).toEqual([query]);
    stop();
  });

  test("a read asked after a write in one task reaches the worker after it, not served from rows answered before", async () => {
    const { db, sent, answer } = setup();
    const [known, before] = [todosQuery(db), db.createQuery((q) => q.selectFrom("todo").select("title"))];
    void db.loadQuery(known);
    await nextTask();
    answer(known, [{ op: "replaceAll", value: [] }]);
    const asked = sent.length;
    void db.loadQuery(before);
    db.insert("todo", { title: "new", note: null });
    const again = db.loadQuery(known);
    expect(again).toMatchObject({ status: "pending" });
    await nextTask();
    expect(sent.slice(asked).map((m) => (m.type === "query" ? m.queries : m.type))).toEqual([[before], "mutate", [known]]);
    answer(known, [{ op: "replaceAll", value: [{ id: "1", title: "new" }] }]);
    await expect(again).resolves.toEqual([{ id: "1", title: "new" }]);
  });

  test("subscribing to a query loaded without a write between sends nothing more", async () => {
    const { db, sentOfType, answer } = setup();
    const query = todosQuery(db);
    void db.loadQuery(query);
    await nextTask();
    answer(query, [{ op: "replaceAll", value: [] }]);
    const stop = db.subscribeQuery(query)(() => {});
    await nextTask();
    expect(sentOfType("query")).toHaveLength(1);
    stop();
  });

  test("a released query's rows are patched until the worker has forgotten its own, then dropped; subscribed and pending queries are kept", async () => {
    const { db, sentOfType, answer, receive } = setup();
    const [read, watched, waiting] = [todosQuery(db), db.createQuery((q) => q.selectFrom("todo").select("title")), db.createQuery((q) => q.selectFrom("todo").select("id"))];
    const stop = db.subscribeQuery(watched)(() => {});
    const load = db.loadQuery(read);
    void db.loadQuery(waiting);
    await nextTask();
    answer(read, [{ op: "replaceAll", value: [{ id: "1", title: "a" }, { id: "2", title: "b" }] }]);
    answer(watched, [{ op: "replaceAll", value: [{ title: "a" }] }]);
    await load;

    expect(db.releaseQueries([read, watched, waiting, read])).toEqual([watched, waiting]);
    expect(sentOfType("releaseQueries")).toEqual([{ type: "releaseQueries", tabId: getTabId(), queries: [read] }]);
    // Sent before the worker forgot, an answer patches the rows it knew.
    answer(read, [{ op: "replaceAt", index: 1, value: { id: "2", title: "changed" } }]);
    expect(db.getQueryRows(read)).toEqual([{ id: "1", title: "a" }, { id: "2", title: "changed" }]);
    receive({ type: "onQueriesReleased", tabId: "AAAAAAAAAAAAAAAAAAAAAA" as never, queries: [read] });
    expect(db.getQueryRows(read)).toHaveLength(2);
    receive({ type: "onQueriesReleased", tabId: getTabId(), queries: [read] });
    expect(db.getQueryRows(read)).toEqual([]);
    expect(db.getQueryRows(watched)).toEqual([{ title: "a" }]);

    // Loaded again, it is asked for again, not served from the forgotten answer.
    const again = db.loadQuery(read);
    await nextTask();
    expect(sentOfType("query").at(-1)!.queries).toEqual([read]);
    expect(again).toMatchObject({ status: "pending" });
    stop();
  });

  test("rows of a query loaded again before the worker forgot them are kept", async () => {
    const { db, answer, receive, takeover } = setup();
    const query = todosQuery(db);
    void db.loadQuery(query);
    await nextTask();
    answer(query, [{ op: "replaceAll", value: [{ id: "1", title: "a" }] }]);
    db.releaseQueries([query]);
    const again = db.loadQuery(query);
    receive({ type: "onQueriesReleased", tabId: getTabId(), queries: [query] });
    expect(db.getQueryRows(query)).toEqual([{ id: "1", title: "a" }]);
    answer(query, [{ op: "replaceAll", value: [{ id: "1", title: "b" }] }]);
    await expect(again).resolves.toEqual([{ id: "1", title: "b" }]);
    // A worker that took over keeps nothing of a released query: the page drops it at once.
    db.releaseQueries([query]);
    takeover();
    expect(db.getQueryRows(query)).toEqual([]);
  });

  test("after a takeover the page asks the new worker again for what it waits for", async () => {
    const { db, sentOfType, takeover, sent } = setup();
    const query = todosQuery(db);
    const load = db.loadQuery(query);
    await nextTask();
    const count = sent.length;
    takeover();
    expect(sent.slice(count).map((m) => m.type)).toEqual(["getAppOwner", "query"]);
    expect(sentOfType("query").at(-1)!.queries).toEqual([query]);
    expect(load).toMatchObject({ status: "pending" });
  });

  test("after a takeover the page sends again the writes the old worker never answered", async () => {
    const { db, sentOfType, takeover, receive } = setup();
    db.insert("todo", { title: "answered" });
    await nextTask();
    const [first] = sentOfType("mutate");
    receive({ type: "onQueryPatches", tabId: getTabId(), queryPatches: [], onCompleteIds: first!.onCompleteIds });
    db.insert("todo", { title: "lost with its worker" });
    await nextTask();
    const lost = sentOfType("mutate").at(-1)!;
    takeover();
    const resent = sentOfType("mutate").slice(2);
    expect(resent).toEqual([{ ...lost, onCompleteIds: [expect.any(String)] }]);
    // Answered once, it is not sent again at the next takeover.
    receive({ type: "onQueryPatches", tabId: getTabId(), queryPatches: [], onCompleteIds: resent[0]!.onCompleteIds });
    takeover();
    expect(sentOfType("mutate")).toHaveLength(3);
  });

  test("jsonArrayFrom makes a sub-list column that arrives parsed", () => {
    const { db, receive } = setup();
    const query = db.createQuery((q) =>
      q.selectFrom("todo").select((eb) => [
        "id",
        jsonArrayFrom(eb.selectFrom("todo as t").select(["t.title", eb.val(1).as("one")]).whereRef("t.id", "=", "todo.id")).as("items"),
      ]),
    );
    const [text] = JSON.parse(query) as [string];
    expect(text).toContain(`(select '${subListMarker}' || coalesce(json_group_array(json_object('title', "agg"."title", 'one', "agg"."one")), '[]') from (select`);
    receive({
      type: "onQueryPatches",
      tabId: getTabId(),
      queryPatches: [{ query, patches: [{ op: "replaceAll", value: [{ id: "1", items: `${subListMarker}[{"title":"a","one":1}]` }, { id: "2", items: `${subListMarker}[]` }] }] }],
      onCompleteIds: [],
    });
    expect(db.getQueryRows(query)).toEqual([
      { id: "1", items: [{ title: "a", one: 1 }] },
      { id: "2", items: [] },
    ]);
    expect(() => db.createQuery((q) => q.selectFrom("todo").select((eb) => jsonArrayFrom(eb.selectFrom("todo").selectAll()).as("x")))).toThrow(
      selectAllInSubListMessage,
    );
    expect(() =>
      db.createQuery((q) => q.selectFrom("todo").select((eb) => jsonArrayFrom(eb.selectFrom("todo").select(eb.val(1) as never)).as("x"))),
    ).toThrow("can't extract column names from the select query node");
  });
});

describe("store instance: owners, reset and export", () => {
  test("useOwner and its stop in one task send nothing; across tasks both are sent", async () => {
    const { db, sentOfType } = setup();
    const owner = { id: "o", encryptionKey: new Uint8Array(32) } as never;
    db.useOwner(owner)();
    await nextTask();
    expect(sentOfType("useOwner")).toEqual([]);
    const stop = db.useOwner(owner);
    await nextTask();
    stop();
    await nextTask();
    expect(sentOfType("useOwner").map((m) => m.use)).toEqual([true, false]);
  });

  test("appOwner resolves with the worker's answer; later answers do not change it", async () => {
    const { db, receive } = setup();
    const owner = { type: "AppOwner", id: "first" } as never;
    receive({ type: "onGetAppOwner", appOwner: owner });
    receive({ type: "onGetAppOwner", appOwner: { type: "AppOwner", id: "second" } as never });
    await expect(db.appOwner).resolves.toBe(owner);
  });

  test("reset without reload resolves after onReset; by default every page reloads to its address", async () => {
    const { db, sentOfType, receive, reloads } = setup();
    let done = false;
    void db.resetAppOwner({ reload: false }).then(() => (done = true));
    const reset = sentOfType("reset")[0]!;
    expect(reset).toMatchObject({ reload: false });
    expect(reset).not.toHaveProperty("restore");
    await nextTask();
    expect(done).toBe(false);
    receive({ type: "onReset", onCompleteId: reset.onCompleteId, reload: false });
    await nextTask();
    expect(done).toBe(true);
    void db.restoreAppOwner("abandon amount" as never);
    const restore = sentOfType("reset")[1]!;
    expect(restore).toMatchObject({ reload: true, restore: { mnemonic: "abandon amount" } });
    receive({ type: "onReset", onCompleteId: restore.onCompleteId, reload: true });
    expect(reloads).toEqual(["/"]);
  });

  test("exportDatabase resolves with the file; errors reach error subscribers once per record", async () => {
    const { db, sentOfType, receive } = setup();
    const file = db.exportDatabase();
    const request = sentOfType("export")[0]!;
    receive({ type: "onExport", onCompleteId: request.onCompleteId, file: new Uint8Array([1, 2]) });
    await expect(file).resolves.toEqual(new Uint8Array([1, 2]));
    const listener = vi.fn();
    db.subscribeError(listener);
    const error = { type: "SqliteError" };
    receive({ type: "onError", error });
    receive({ type: "onError", error });
    expect(listener).toHaveBeenCalledTimes(1);
    expect(db.getError()).toBe(error);
  });

  test("the sync status starts with nothing to report and follows the worker's reports, the time since on the page's clock", () => {
    vi.useFakeTimers({ now: 1_000_000 });
    try {
      const { db, receive } = setup();
      const listener = vi.fn();
      db.subscribeSyncStatus(listener);
      expect(db.getSyncStatus()).toEqual({ unconfirmedChanges: false, relayUnreachable: null });
      receive({ type: "onSyncStatus", status: { unconfirmedChanges: true, relayUnreachable: null } });
      expect(db.getSyncStatus()).toEqual({ unconfirmedChanges: true, relayUnreachable: null });
      // The worker's clock runs an hour ahead: out of reach for three minutes when it said so.
      receive({ type: "onSyncStatus", status: { unconfirmedChanges: false, relayUnreachable: { since: 4_420_000, at: 4_600_000 } } });
      expect(db.getSyncStatus()).toEqual({ unconfirmedChanges: false, relayUnreachable: { since: 820_000, at: 1_000_000 } });
      expect(listener).toHaveBeenCalledTimes(2);
    } finally {
      vi.useRealTimers();
    }
  });

  test("an unknown message type raises; disposal is refused; the instance is memoised by name", () => {
    const { db, receive } = setup();
    expect(() => receive({ type: "nope" } as never)).toThrow('exhaustiveCheck unhandled case: {"type":"nope"}');
    expect(() => db.dispose()).toThrow("Darvo instance disposal is not yet implemented");
    const made: string[] = [];
    const deps = {
      console: createStoreConsole(),
      createDbWorker: (name: string) => {
        made.push(name);
        return { postMessage: () => {}, onMessage: () => {}, onTakeover: () => {} };
      },
      randomBytes: createRandomBytes(),
      reloadApp: () => {},
      time: { nowIso: () => "", now: () => 0 },
    } satisfies BrowserDeps;
    const get = getDarvoInstance(deps);
    expect(get(schema)).toBe(get(schema));
    get(schema, { name: "Other" });
    expect(made).toEqual(["Darvo", "Other"]);
  });
});
