import { describe, expect, test } from "vitest";
import { createDbWorkerPump } from "./dbWorkerPump";
import { handleDbWorkerMessage } from "./dbWorkerHandlers";
import { initializeWorker } from "./dbWorkerStart";
import type { WorkerDeps } from "./dbWorkerTypes";
import type { DbSchema } from "../types/dbSchema";
import { createId, type Id } from "../types/id";
import { createSync } from "../sync/syncEngine";
import { createRandomBytes } from "../types/random";
import { getOrThrow, ok } from "../types/result";
import { serializeQuery } from "../sql/serializedQuery";
import type { SentRowsByTab } from "../sql/query";
import type { SqlDatabase } from "../sql/sqlDatabase";
import { silentLogger } from "../sql/sqlDatabase.testing";
import { openSqlDatabase } from "../sql/sqlDatabase";
import { createSqliteDriver, memoryStorage } from "../sql/sqliteDriver";
import { createStoreConsole } from "../types/storeConsole";
import { createAppOwner, mnemonicToOwnerSecret } from "../sync/ownerKeys";
import { timestampFromBytes } from "../timestamps/timestamp";
import type { DbWorkerConfig, DbWorkerInput, DbWorkerOutput } from "./workerMessages";
import { createWorkerQueryRows } from "./workerQueryRows";
import { createQueryBuilder, createQueryWith, jsonArrayFrom } from "../sql/queryBuilder";
import { applyQueryPatches } from "../sql/queryRowsPatching";
import { RequiredText } from "../types/stringTypes";
import { id } from "../types/id";

type PageSchema = { readonly todo: { readonly id: ReturnType<typeof id<"Todo">>; readonly title: typeof RequiredText } };

const randomBytes = createRandomBytes();
const dbSchema: DbSchema = {
  tables: { todo: new Set(["title"]), _draft: new Set(["text"]) },
  indexes: [],
};
const config: DbWorkerConfig = { name: "Test", transports: [], maxDrift: 300000, enableLogging: false, inMemory: true };
const tabId = createId(randomBytes);
const mnemonic =
  "legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth title";

const startWorker = async (
  options: { failCommit?: () => boolean; heldRows?: SentRowsByTab } = {},
) => {
  const posted: DbWorkerOutput[] = [];
  let now = Date.parse("2026-01-01T00:00:00.000Z");
  let sqlite!: SqlDatabase;
  const deps: WorkerDeps = {
    console: createStoreConsole(),
    openDatabase: async ({ encryptionKey }) => {
      const opened = await openSqlDatabase(
        () => createSqliteDriver("Test", { memory: true, storage: memoryStorage, ...(encryptionKey ? { encryptionKey } : {}) }),
        silentLogger,
      );
      if (!opened.ok) return opened;
      const real = opened.value;
      sqlite = {
        ...real,
        // Fails where the commit would, after the batch ran: everything rolls back.
        transaction: (callback) =>
          real.transaction(() => {
            const result = callback();
            if (result.ok && options.failCommit?.()) throw new Error("disk I/O error");
            return result;
          }),
      };
      return ok(sqlite);
    },
    createSync,
    createQueryRowsCache: (db) => createWorkerQueryRows(db, options.heldRows),
    random: { next: Math.random },
    randomBytes,
    time: { now: () => now, nowIso: () => new Date(now).toISOString() },
  };
  let started!: () => void;
  const startedPromise = new Promise<void>((resolve) => (started = resolve));
  // The worker's later tasks, run when the test looks: messages sent before then all wait.
  const tasks: Array<() => void> = [];
  const runTasks = () => {
    while (tasks.length > 0) tasks.shift()!();
  };
  const pump = createDbWorkerPump({
    post: (message) => posted.push(message),
    init: (message) => initializeWorker(deps, (m) => posted.push(m), message).finally(started),
    handle: handleDbWorkerMessage,
    schedule: (run) => tasks.push(run),
  });
  const send = (message: DbWorkerInput) => pump(message);
  const take = () => {
    runTasks();
    return posted.splice(0);
  };
  const rows = (sql: string) => getOrThrow(sqlite.exec({ sql, parameters: [] })).rows;
  return {
    /** Waits until the first init has finished and the messages held for it were handled. */
    settle: async () => {
      await startedPromise;
      // The pump takes the opened database a step after the start ends.
      await new Promise((resolve) => setTimeout(resolve, 0));
      runTasks();
    },
    send,
    take,
    rows,
    setNow: (ms: number) => (now = ms),
    now: () => now,
    sqlite: () => sqlite,
  };
};

const init = (): DbWorkerInput => ({ type: "init", config, dbSchema });
const todos = serializeQuery('select "id", "title" from "todo" order by "title"', []);
const insert = (table: string, values: Record<string, string>, id: Id = createId(randomBytes)) =>
  ({ table, id, values, isInsert: true, isDelete: null }) as never;
const mutate = (changes: never[], onCompleteIds: Id[] = []): DbWorkerInput => ({
  type: "mutate",
  tabId,
  changes,
  onCompleteIds,
  subscribedQueries: [todos],
});

describe("database worker", () => {
  test("messages sent before init finished are answered after it, in order; a second init is ignored", async () => {
    const worker = await startWorker();
    worker.send(init());
    worker.send({ type: "getAppOwner" });
    worker.send({ type: "query", tabId, queries: [todos] });
    worker.send(init());
    expect(worker.take()).toEqual([]);
    await worker.settle();
    const [owner, patches, ...rest] = worker.take();
    expect(rest).toEqual([]);
    expect(owner).toMatchObject({ type: "onGetAppOwner", appOwner: { type: "AppOwner" } });
    expect(patches).toEqual({
      type: "onQueryPatches",
      tabId,
      queryPatches: [{ query: todos, patches: [{ op: "replaceAll", value: [] }] }],
      onCompleteIds: [],
    });
    const appOwner = (owner as Extract<DbWorkerOutput, { type: "onGetAppOwner" }>).appOwner;
    expect(worker.rows('select "appOwnerId", "appOwnerMnemonic" from darvo_config')).toEqual([
      { appOwnerId: appOwner.id, appOwnerMnemonic: appOwner.mnemonic },
    ]);
    worker.send(init());
    await worker.settle();
    expect(worker.take()).toEqual([]);
  });

  test("background queries wait while any other message waits, and keep their order among themselves", async () => {
    const worker = await startWorker();
    worker.send(init());
    await worker.settle();
    const count = serializeQuery('select count(*) as "n" from "todo"', []);
    const titles = serializeQuery('select "title" from "todo"', []);
    worker.send({ type: "query", tabId, queries: [count], background: true });
    worker.send({ type: "query", tabId, queries: [titles], background: true });
    worker.send(mutate([insert("todo", { title: "a" })]));
    worker.send({ type: "getAppOwner" });
    const answered = worker.take().map((m) =>
      m.type === "onQueryPatches" ? `${m.queryPatches[0]!.query === todos ? "write" : m.queryPatches[0]!.query === count ? "count" : "titles"}` : m.type,
    );
    expect(answered).toEqual(["write", "refreshQueries", "onGetAppOwner", "count", "titles"]);
  });

  test("a failed query names its page's background message, and only a background one", async () => {
    const worker = await startWorker();
    worker.send(init());
    await worker.settle();
    const broken = serializeQuery('select "nothing" from "no_such_table"', []);
    worker.send({ type: "query", tabId, queries: [broken, todos], background: true });
    worker.send({ type: "query", tabId, queries: [broken] });
    // The background one waits for the other.
    const [waited, background, ...rest] = worker.take();
    expect(rest).toEqual([]);
    expect(background).toMatchObject({ type: "onError", error: { type: "SqliteError" }, failedBackground: { tabId, queries: [broken, todos] } });
    expect(waited).toMatchObject({ type: "onError", error: { type: "SqliteError" } });
    expect(waited).not.toHaveProperty("failedBackground");
  });

  test("a background message whose handler throws is named in the error too", async () => {
    const posted: DbWorkerOutput[] = [];
    const tasks: Array<() => void> = [];
    const pump = createDbWorkerPump({
      post: (message) => posted.push(message),
      init: async () => ({}),
      handle: () => {
        throw new Error("out of memory");
      },
      schedule: (run) => tasks.push(run),
    });
    pump(init());
    await new Promise((resolve) => setTimeout(resolve, 0));
    pump({ type: "query", tabId, queries: [todos], background: true });
    pump({ type: "getAppOwner" });
    while (tasks.length > 0) tasks.shift()!();
    expect(posted).toMatchObject([
      { type: "onError", error: { type: "TransferableError" } },
      { type: "onError", error: { type: "TransferableError" }, failedBackground: { tabId, queries: [todos] } },
    ]);
    expect(posted[0]).not.toHaveProperty("failedBackground");
  });

  test("a mutate stores the batch, then answers with patches and asks the other pages to refresh", async () => {
    const worker = await startWorker();
    worker.send(init());
    await worker.settle();
    const callback = createId(randomBytes);
    worker.send(mutate([insert("todo", { title: "a" }), insert("_draft", { text: "x" })], [callback]));
    const [patches, refresh, ...rest] = worker.take();
    expect(rest).toEqual([]);
    expect(patches).toMatchObject({
      type: "onQueryPatches",
      tabId,
      onCompleteIds: [callback],
      queryPatches: [{ query: todos, patches: [{ op: "replaceAll", value: [{ title: "a" }] }] }],
    });
    expect(refresh).toEqual({ type: "refreshQueries", tabId });
    expect(worker.rows('select count(*) as n from darvo_history where "table" = \'todo\'')).toEqual([{ n: 2 }]);
    expect(worker.rows('select "text" from "_draft"')).toEqual([{ text: "x" }]);
    // Local-only rows leave no history.
    expect(worker.rows('select count(*) as n from darvo_history where "table" = \'_draft\'')).toEqual([{ n: 0 }]);
  });

  test("a batch of local-only changes leaves the clock alone and is still answered", async () => {
    const worker = await startWorker();
    worker.send(init());
    await worker.settle();
    const clockBefore = worker.rows('select "clock" from darvo_config');
    worker.send(mutate([insert("_draft", { text: "x" })]));
    expect(worker.take().map((m) => m.type)).toEqual(["onQueryPatches", "refreshQueries"]);
    expect(worker.rows('select "clock" from darvo_config')).toEqual(clockBefore);
    expect(worker.rows("select count(*) as n from darvo_timestamp")).toEqual([{ n: 0 }]);
  });

  test("a batch whose stamping runs beyond the drift limit posts one onError and stores nothing, local-only rows included", async () => {
    const worker = await startWorker();
    worker.send(init());
    await worker.settle();
    const start = worker.now();
    worker.setNow(start + 600_000);
    worker.send(mutate([insert("todo", { title: "future" })]));
    worker.take();
    // The machine's time goes back by more than the limit: the clock now leads it too far.
    worker.setNow(start);
    worker.send(mutate([insert("_draft", { text: "local" }), insert("todo", { title: "late" })]));
    const replies = worker.take();
    expect(replies).toEqual([
      { type: "onError", error: { type: "TimestampDriftError", now: start, next: start + 600_000 }, failedIds: [] },
    ]);
    expect(worker.rows('select "title" from "todo"')).toEqual([{ title: "future" }]);
    expect(worker.rows('select * from "_draft"')).toEqual([]);
  });

  test("a failing commit posts only onError; the page's next answer is whole again", async () => {
    let failCommit = false;
    const worker = await startWorker({ failCommit: () => failCommit });
    worker.send(init());
    await worker.settle();
    worker.send({ type: "query", tabId, queries: [todos] });
    worker.take();
    failCommit = true;
    const batch = createId(randomBytes);
    worker.send(mutate([insert("todo", { title: "lost" })], [batch]));
    // The failed batch is named, so the page can send it again.
    expect(worker.take()).toEqual([
      { type: "onError", error: expect.objectContaining({ type: "SqliteError" }), failedIds: [batch] },
    ]);
    failCommit = false;
    expect(worker.rows('select * from "todo"')).toEqual([]);
    worker.send(mutate([insert("todo", { title: "lost" })]));
    const [patches] = worker.take();
    // The rows read before the failed commit never reached the page: no empty patch list here.
    expect(patches).toMatchObject({ queryPatches: [{ patches: [{ op: "replaceAll", value: [{ title: "lost" }] }] }] });
  });

  test("after a failing commit the worker holds only the rows the page can still release", async () => {
    let failCommit = false;
    const heldRows: SentRowsByTab = new Map();
    const worker = await startWorker({ failCommit: () => failCommit, heldRows });
    worker.send(init());
    await worker.settle();
    worker.send({ type: "query", tabId, queries: [todos] });
    failCommit = true;
    worker.send(mutate([insert("todo", { title: "lost" })]));
    failCommit = false;
    worker.send(mutate([insert("todo", { title: "kept" })]));
    worker.take();
    worker.send({ type: "releaseQueries", tabId, queries: [todos] });
    expect(worker.take()).toEqual([{ type: "onQueriesReleased", tabId, queries: [todos] }]);
    expect(heldRows.size).toBe(0);
  });

  test("a query with a sub-list from jsonArrayFrom runs and arrives as the marked JSON the page parses", async () => {
    const worker = await startWorker();
    worker.send(init());
    await worker.settle();
    worker.send(mutate([insert("todo", { title: "a" }), insert("todo", { title: "b" })]));
    worker.take();
    const createQuery = createQueryWith(createQueryBuilder<PageSchema>());
    const query = createQuery((q) =>
      q
        .selectFrom("todo")
        .select((eb) => [
          "title",
          jsonArrayFrom(eb.selectFrom("todo as other").select("other.title").whereRef("other.title", "!=", "todo.title")).as("others"),
        ])
        .orderBy("title"),
    );
    worker.send({ type: "query", tabId, queries: [query] });
    const [answer] = worker.take() as [Extract<DbWorkerOutput, { type: "onQueryPatches" }>];
    const [patch] = answer.queryPatches[0]!.patches;
    expect(applyQueryPatches([], [patch!])).toEqual([
      { title: "a", others: [{ title: "b" }] },
      { title: "b", others: [{ title: "a" }] },
    ]);
  });

  test("an unknown message type is answered with a TransferableError and the worker goes on", async () => {
    const worker = await startWorker();
    worker.send(init());
    await worker.settle();
    worker.send({ type: "explode" } as never);
    worker.send({ type: "getAppOwner" });
    const [error, owner] = worker.take();
    expect(error).toMatchObject({ type: "onError", error: { type: "TransferableError", error: { message: expect.stringContaining("explode") } } });
    expect(owner).toMatchObject({ type: "onGetAppOwner" });
  });

  test("reset without restore drops every table and, without reload, starts a new owner the store can write for", async () => {
    const worker = await startWorker();
    worker.send(init());
    worker.send({ type: "getAppOwner" });
    await worker.settle();
    const [first] = worker.take() as [Extract<DbWorkerOutput, { type: "onGetAppOwner" }>];
    worker.send(mutate([insert("todo", { title: "old" })]));
    const onCompleteId = createId(randomBytes);
    worker.take();
    worker.send({ type: "reset", onCompleteId, reload: false });
    worker.send({ type: "getAppOwner" });
    worker.send(mutate([insert("todo", { title: "new" })]));
    const [reset, owner, patches] = worker.take();
    expect(reset).toEqual({ type: "onReset", onCompleteId, reload: false });
    const second = (owner as typeof first).appOwner;
    expect(second.id).not.toBe(first.appOwner.id);
    expect(second.mnemonic).not.toBe(first.appOwner.mnemonic);
    expect(patches).toMatchObject({ type: "onQueryPatches" });
    expect(worker.rows('select "title", "ownerId" from "todo"')).toEqual([{ title: "new", ownerId: second.id }]);
  });

  // A page learns of a reset only when the answer arrives; what it writes until it has
  // reloaded must not land under the owner that was dropped.
  test.each([
    ["a fresh start", false],
    ["a restore", true],
  ])("after %s that reloads the pages, a write sent before the reload is stored for the new owner", async (_, restoring) => {
    const worker = await startWorker();
    worker.send(init());
    worker.send({ type: "getAppOwner" });
    await worker.settle();
    const [first] = worker.take() as [Extract<DbWorkerOutput, { type: "onGetAppOwner" }>];
    worker.send(mutate([insert("todo", { title: "old" })]));
    worker.take();
    const onCompleteId = createId(randomBytes);
    worker.send(
      restoring
        ? { type: "reset", onCompleteId, reload: true, restore: { mnemonic: mnemonic as never, dbSchema } }
        : { type: "reset", onCompleteId, reload: true },
    );
    worker.send(mutate([insert("todo", { title: "late" })]));
    worker.send({ type: "getAppOwner" });
    const [reset, patches, , owner] = worker.take();
    expect(reset).toEqual({ type: "onReset", onCompleteId, reload: true });
    expect(patches).toMatchObject({ type: "onQueryPatches" });
    const now = (owner as typeof first).appOwner;
    expect(now.id).not.toBe(first.appOwner.id);
    if (restoring) expect(now).toEqual(createAppOwner(getOrThrow(mnemonicToOwnerSecret(mnemonic))));
    const [config] = worker.rows("select * from darvo_config");
    expect(config).toMatchObject({ appOwnerId: now.id });
    expect(worker.rows('select "title", "ownerId" from "todo"')).toEqual([{ title: "late", ownerId: now.id }]);
    expect(worker.rows('select distinct "ownerId" from darvo_history')).toEqual([{ ownerId: expect.anything() }]);
  });

  test("reset with restore rebuilds the store for the mnemonic's owner with a clock at zero", async () => {
    const worker = await startWorker();
    worker.send(init());
    await worker.settle();
    worker.send(mutate([insert("todo", { title: "old" })]));
    worker.take();
    const onCompleteId = createId(randomBytes);
    worker.send({ type: "reset", onCompleteId, reload: false, restore: { mnemonic: mnemonic as never, dbSchema } });
    worker.send({ type: "getAppOwner" });
    const [reset, owner] = worker.take();
    expect(reset).toEqual({ type: "onReset", onCompleteId, reload: false });
    const expected = createAppOwner(getOrThrow(mnemonicToOwnerSecret(mnemonic)));
    expect(owner).toEqual({ type: "onGetAppOwner", appOwner: expected });
    const [config] = worker.rows("select * from darvo_config");
    expect(config).toMatchObject({ appOwnerId: expected.id, appOwnerMnemonic: mnemonic });
    expect(timestampFromBytes(config!["clock"] as Uint8Array)).toMatchObject({ millis: 0, counter: 0 });
    expect(worker.rows('select * from "todo"')).toEqual([]);
  });

  test("a restore with a malformed mnemonic changes nothing and reports a SqliteError without the words", async () => {
    const worker = await startWorker();
    worker.send(init());
    await worker.settle();
    worker.send(mutate([insert("todo", { title: "kept" })]));
    worker.take();
    worker.send({ type: "reset", onCompleteId: createId(randomBytes), reload: false, restore: { mnemonic: "legal winner nope" as never, dbSchema } });
    const replies = worker.take();
    expect(replies).toMatchObject([{ type: "onError", error: { type: "SqliteError" } }]);
    expect(JSON.stringify(replies)).not.toContain("winner");
    expect(worker.rows('select "title" from "todo"')).toEqual([{ title: "kept" }]);
  });

  test("export answers with the database image; ensureDbSchema adds a column", async () => {
    const worker = await startWorker();
    worker.send(init());
    await worker.settle();
    const onCompleteId = createId(randomBytes);
    worker.send({ type: "export", onCompleteId });
    const [exported] = worker.take() as [Extract<DbWorkerOutput, { type: "onExport" }>];
    expect(exported.onCompleteId).toBe(onCompleteId);
    expect(new TextDecoder().decode(exported.file.subarray(0, 15))).toBe("SQLite format 3");
    worker.send({ type: "ensureDbSchema", dbSchema: { tables: { todo: new Set(["title", "done"]) }, indexes: [] } });
    expect(worker.take()).toEqual([]);
    expect(worker.rows("select name from pragma_table_info('todo')").map((r) => r["name"])).toContain("done");
  });

  test("a failed init is final: later messages get no answer", async () => {
    const worker = await startWorker();
    worker.send({ type: "init", config: { ...config, encryptionKey: new Uint8Array(32) }, dbSchema });
    worker.send({ type: "getAppOwner" });
    await worker.settle();
    const replies = worker.take();
    expect(replies).toMatchObject([{ type: "onError" }]);
    worker.send({ type: "getAppOwner" });
    await worker.settle();
    expect(worker.take()).toEqual([]);
  });
});
