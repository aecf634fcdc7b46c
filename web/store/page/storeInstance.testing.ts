import { vi } from "vitest";
import * as Base from "../types/baseTypes";
import { nullOr } from "../types/compositeTypes";
import { id } from "../types/id";
import { getTabId } from "../sql/queryRowsPatching";
import { createRandomBytes } from "../types/random";
import type { QueryPatch, SerializedQuery } from "../sql/serializedQuery";
import { createStoreConsole } from "../types/storeConsole";
import { createDarvoInstance } from "./storeInstance";
import type { BrowserDeps } from "./storeInstanceTypes";
import { RequiredText } from "../types/stringTypes";
import type { DbWorkerInput, DbWorkerOutput } from "../worker/workerMessages";

export const testSchema = {
  todo: { id: id("Todo"), title: RequiredText, note: nullOr(Base.String) },
};

/** A store instance on a fake worker handle: what it sends is recorded, answers are given by hand. */
export const createTestStore = () => {
  const sent: DbWorkerInput[] = [];
  let toPage: (message: DbWorkerOutput) => void = () => {};
  let takeover: () => void = () => {};
  const reloads: string[] = [];
  const printedErrors = vi.fn();
  const deps: BrowserDeps = {
    console: createStoreConsole({ ...globalThis.console, error: printedErrors } as unknown as Console),
    createDbWorker: () => ({
      postMessage: (message) => sent.push(message),
      onMessage: (listener) => (toPage = listener),
      onTakeover: (listener) => (takeover = listener),
    }),
    randomBytes: createRandomBytes(),
    reloadApp: (url) => reloads.push(url),
    time: { nowIso: () => new Date().toISOString(), now: () => Date.now() },
  };
  const db = createDarvoInstance(deps, testSchema);
  const receive = (message: DbWorkerOutput) => toPage(message);
  const sentOfType = <T extends DbWorkerInput["type"]>(type: T) =>
    sent.filter((m): m is Extract<DbWorkerInput, { type: T }> => m.type === type);
  /** The worker's answer with patches for one query of this page. */
  const answer = (query: SerializedQuery, patches: ReadonlyArray<QueryPatch>, onCompleteIds: DbWorkerInput[] = []) =>
    receive({ type: "onQueryPatches", tabId: getTabId(), queryPatches: [{ query, patches }], onCompleteIds: onCompleteIds as never });
  return { db, sent, sentOfType, receive, answer, reloads, takeover: () => takeover(), printedErrors };
};

type Mutate = Extract<DbWorkerInput, { type: "mutate" }>;

/**
 * A store instance on a worker that stores write batches one after another,
 * each taking `cost` ms of timer time (fake timers move it), and fails those
 * that `fails` says fail when their time is up. The other messages are not answered.
 */
export const createSimulatedStore = ({ cost, fails }: { readonly cost: (message: Mutate) => number; readonly fails: (message: Mutate) => boolean }) => {
  const posts: Array<{ readonly at: number; readonly message: Mutate }> = [];
  const queue: Mutate[] = [];
  let toPage: (message: DbWorkerOutput) => void = () => {};
  let busy = false;
  const work = () => {
    if (busy) return;
    const message = queue.shift();
    if (!message) return;
    busy = true;
    setTimeout(() => {
      busy = false;
      toPage(
        fails(message)
          ? { type: "onError", error: { type: "SqliteError" }, failedIds: message.onCompleteIds }
          : { type: "onQueryPatches", tabId: message.tabId, queryPatches: [], onCompleteIds: message.onCompleteIds },
      );
      work();
    }, cost(message));
  };
  const deps: BrowserDeps = {
    console: createStoreConsole(globalThis.console),
    createDbWorker: () => ({
      postMessage: (message) => {
        if (message.type !== "mutate") return;
        posts.push({ at: Date.now(), message });
        queue.push(message);
        work();
      },
      onMessage: (listener) => (toPage = listener),
      onTakeover: () => {},
    }),
    randomBytes: createRandomBytes(),
    reloadApp: () => {},
    time: { nowIso: () => new Date().toISOString(), now: () => Date.now() },
  };
  return { db: createDarvoInstance(deps, testSchema), posts };
};
