/**
 * A device for sync tests: an in-memory store database with the store's
 * tables and a small schema, and a sync engine reaching the relay over a
 * real WebSocket from the `ws` package.
 */
import WebSocket from "ws";
import { createClock } from "../../web/store/timestamps/clock";
import type { DbChange } from "../../web/store/types/dbChange";
import type { DbSchema } from "../../web/store/types/dbSchema";
import { createRandomBytes } from "../../web/store/types/random";
import { getOrThrow, ok, type Result } from "../../web/store/types/result";
import { applyDbSchema, createQuarantineTable, createStoreTables } from "../../web/store/worker/schemaUpkeep";
import { sqlStatement } from "../../web/store/sql/sql";
import type { SqlDatabase } from "../../web/store/sql/sqlDatabase";
import { openMemoryDatabase } from "../../web/store/sql/sqlDatabase.testing";
import { createStoreConsole, type StoreConsole } from "../../web/store/types/storeConsole";
import { createInitialTimestamp } from "../../web/store/timestamps/timestamp";
import type { AppOwner } from "../../web/store/sync/ownerKeys";
import {
  createWebSocketTransport,
  type CreateWebSocketTransport,
  type SocketConstructor,
} from "../../web/store/sync/relayConnection";
import { createSync, type ApplyChangesError, type Sync, type SyncStatus } from "../../web/store/sync/syncEngine";
import type { SyncTimers } from "../../web/store/sync/relayWatch";

export const testSchema: DbSchema = {
  tables: { recipes: new Set(["title", "rating", "description", "servings", "sourceUrl"]) },
  indexes: [],
};

export interface TestDevice {
  readonly sqlite: SqlDatabase;
  readonly sync: Sync;
  readonly errors: Array<{ readonly type: string }>;
  readonly received: { count: number };
  /** Every sync status the engine reported, in order. */
  readonly statuses: SyncStatus[];
  /** When each of them was reported, by the device's clock. */
  readonly statusTimes: number[];
  /** One mutation as the worker runs it: a transaction, then send or discard. */
  readonly mutate: (changes: ReadonlyArray<DbChange>) => Result<void, ApplyChangesError>;
  readonly rows: () => ReadonlyArray<Record<string, unknown>>;
  readonly historySize: () => number;
  readonly stop: () => Promise<void>;
}

const randomBytes = createRandomBytes();

export const createTestDevice = async (
  owner: AppOwner,
  url: string,
  options: {
    readonly createWebSocket?: CreateWebSocketTransport;
    readonly use?: boolean;
    readonly console?: StoreConsole;
    /** The machine's time as the device sees it; the real time unless given. */
    readonly time?: { readonly now: () => number };
    /** The engine's timers; the real ones unless given. */
    readonly timers?: SyncTimers;
    /** Between slices of received changes; the next task unless given. */
    readonly yieldToPage?: () => Promise<void>;
    /** The most rejected timestamps remembered per owner; the store's bound unless given. */
    readonly maxRejectedTimestamps?: number;
  } = {},
): Promise<TestDevice> => {
  const sqlite = await openMemoryDatabase();
  const initial = createInitialTimestamp(randomBytes);
  getOrThrow(createStoreTables(sqlite, owner, initial));
  getOrThrow(applyDbSchema(sqlite, testSchema));
  getOrThrow(createQuarantineTable(sqlite));
  const clock = createClock(initial, (bytes) => {
    const saved = sqlite.exec(sqlStatement`update darvo_config set "clock" = ${bytes};`);
    return saved.ok ? ok() : saved;
  });
  const errors: Array<{ readonly type: string }> = [];
  const received = { count: 0 };
  const statuses: SyncStatus[] = [];
  const statusTimes: number[] = [];
  const now = options.time?.now ?? Date.now;
  const random = { next: Math.random };
  const sync = getOrThrow(
    createSync(
      {
        sqlite,
        clock,
        console: options.console ?? createStoreConsole(),
        random,
        randomBytes,
        time: options.time ?? { now: Date.now },
        maxDrift: 300_000,
        dbSchema: testSchema,
        ...(options.timers ? { timers: options.timers } : {}),
        ...(options.yieldToPage ? { yieldToPage: options.yieldToPage } : {}),
        ...(options.maxRejectedTimestamps !== undefined ? { maxRejectedTimestamps: options.maxRejectedTimestamps } : {}),
        createWebSocket:
          options.createWebSocket ??
          ((address, handlers) =>
            createWebSocketTransport(address, handlers, {
              WebSocket: WebSocket as unknown as SocketConstructor,
              random: Math.random,
            })),
      },
      {
        appOwner: owner,
        transports: [{ type: "WebSocket", url }],
        onError: (error) => errors.push(error),
        onReceive: () => received.count++,
        onSyncStatus: (status) => {
          statuses.push(status);
          statusTimes.push(now());
        },
      },
    ),
  );
  if (options.use !== false) sync.useOwner(true, owner);

  return {
    sqlite,
    sync,
    errors,
    received,
    statuses,
    statusTimes,
    mutate: (changes) => {
      const result = sqlite.transaction(() => sync.applyChanges(changes));
      if (result.ok) sync.onCommit();
      else sync.onRollback();
      return result;
    },
    rows: () => getOrThrow(sqlite.exec(sqlStatement`select * from "recipes" order by "id";`)).rows,
    historySize: () =>
      getOrThrow(sqlite.exec(sqlStatement`select count(*) as "n" from darvo_history;`)).rows[0]!["n"] as number,
    stop: async () => {
      sync.useOwner(false, owner);
      // The registry closes the socket 100 ms after the last owner left.
      await new Promise((resolve) => setTimeout(resolve, 150));
    },
  };
};

// Callers give what an idle machine needs; a busy 2-core one may need several times that,
// and a wait that passes returns as soon as its condition holds anyway.
export const slowMachineBudget = 45_000;

/** Polls until `condition` holds, or fails after `timeout` ms (at least `slowMachineBudget`). */
export const waitFor = async (condition: () => boolean, timeout = 10_000, what = "condition"): Promise<void> => {
  const started = Date.now();
  const budget = Math.max(timeout, slowMachineBudget);
  while (!condition()) {
    if (Date.now() - started > budget) throw new Error(`Timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
};
