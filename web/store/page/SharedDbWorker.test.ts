import { afterEach, describe, expect, test, vi } from "vitest";
import {
  createSharedDbWorker,
  sharedWorkerName,
  type ChannelLike,
  type SharedDbWorkerPlatform,
  type WorkerLike,
} from "./SharedDbWorker";

type Input = { type: string; from?: string };
type Output = { type: string; n?: number };

/** A lock manager shared by the fake pages, as the browser's is across tabs. */
const createLockManager = () => {
  const waiting = new Map<string, { page: FakePage; run: () => void }[]>();
  const holder = new Map<string, FakePage>();
  const grantNext = (name: string) => {
    const next = waiting.get(name)?.shift();
    if (!next) return;
    holder.set(name, next.page);
    next.run();
  };
  return {
    forPage: (page: FakePage) => ({
      request: (name: string, callback: () => Promise<unknown>) => {
        const entry = { page, run: () => void callback() };
        waiting.set(name, [...(waiting.get(name) ?? []), entry]);
        queueMicrotask(() => {
          if (!holder.has(name)) grantNext(name);
        });
        return new Promise<unknown>(() => {});
      },
    }),
    pageGone: (page: FakePage) => {
      for (const [name, list] of waiting) waiting.set(name, list.filter((e) => e.page !== page));
      for (const [name, held] of holder) {
        if (held !== page) continue;
        holder.delete(name);
        grantNext(name);
      }
    },
  };
};

class FakeWorker implements WorkerLike {
  received: Input[] = [];
  ended = false;
  onmessage: ((event: MessageEvent) => void) | null = null;
  postMessage(message: unknown) {
    this.received.push(message as Input);
  }
  terminate() {
    this.ended = true;
  }
  emit(message: Output) {
    this.onmessage?.({ data: message } as MessageEvent);
  }
}

interface FakePage {
  readonly handle: ReturnType<typeof createSharedDbWorker<Input, Output>>;
  readonly got: Output[];
  readonly workers: FakeWorker[];
  readonly takeovers: number[];
  readonly channelPosts: unknown[];
  leave(): void;
}

const openChannels: BroadcastChannel[] = [];
afterEach(() => {
  for (const channel of openChannels.splice(0)) channel.close();
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 20));

let workerCount = 0;
const openPage = (locks: ReturnType<typeof createLockManager>, databaseName = "Darvo"): FakePage => {
  const leaveListeners: (() => void)[] = [];
  const channels: BroadcastChannel[] = [];
  const page: FakePage = {
    got: [],
    workers: [],
    takeovers: [],
    channelPosts: [],
    leave: () => {
      for (const listener of leaveListeners) listener();
      for (const channel of channels) channel.close();
      locks.pageGone(page);
    },
  } as unknown as FakePage;
  const platform: SharedDbWorkerPlatform = {
    locks: locks.forPage(page),
    createChannel: (name) => {
      const channel = new BroadcastChannel(name);
      channels.push(channel);
      openChannels.push(channel);
      const send = channel.postMessage.bind(channel);
      channel.postMessage = (message: unknown) => {
        page.channelPosts.push(message);
        send(message);
      };
      return channel as unknown as ChannelLike;
    },
    createWorker: () => {
      const worker = new FakeWorker();
      page.workers.push(worker);
      return worker;
    },
    onPageLeave: (listener) => leaveListeners.push(listener),
    createWorkerId: () => `w${++workerCount}`,
  };
  const handle = createSharedDbWorker<Input, Output>(databaseName, platform);
  handle.onMessage((message) => page.got.push(message));
  handle.onTakeover(() => page.takeovers.push(page.got.length));
  Object.assign(page, { handle });
  return page;
};

describe("one database worker for all pages", () => {
  test("the lock and the channel carry the database name", () => {
    expect(sharedWorkerName("Darvo")).toBe("darvo-sharedwebworker-Darvo");
  });

  test("a single page owns the worker at once and sends its messages straight to it, in order", async () => {
    const page = openPage(createLockManager());
    page.handle.postMessage({ type: "init" });
    page.handle.postMessage({ type: "getAppOwner" });
    page.handle.postMessage({ type: "query" });
    await vi.waitFor(() => expect(page.workers[0]?.received).toHaveLength(3));
    expect(page.workers).toHaveLength(1);
    expect(page.workers[0]!.received.map((m) => m.type)).toEqual(["init", "getAppOwner", "query"]);
    expect(page.channelPosts.filter((m) => (m as Input).type === "to-worker")).toEqual([]);
  });

  test("a second page reaches the first page's worker and hears every worker message once", async () => {
    const locks = createLockManager();
    const first = openPage(locks);
    first.handle.postMessage({ type: "init", from: "first" });
    const second = openPage(locks);
    // Queued until the owner announces itself.
    second.handle.postMessage({ type: "init", from: "second" });
    second.handle.postMessage({ type: "query", from: "second" });
    await vi.waitFor(() => expect(first.workers[0]?.received).toHaveLength(3));
    expect(second.workers).toEqual([]);
    const worker = first.workers[0]!;
    expect(worker.received).toEqual([
      { type: "init", from: "first" },
      { type: "init", from: "second" },
      { type: "query", from: "second" },
    ]);
    worker.emit({ type: "onQueryPatches", n: 1 });
    worker.emit({ type: "refreshQueries", n: 2 });
    await vi.waitFor(() => expect(second.got).toHaveLength(2));
    expect(first.got).toEqual([{ type: "onQueryPatches", n: 1 }, { type: "refreshQueries", n: 2 }]);
    expect(second.got).toEqual(first.got);
  });

  test("pages of other database names do not meet", async () => {
    const locks = createLockManager();
    const a = openPage(locks, "A");
    const b = openPage(locks, "B");
    await vi.waitFor(() => expect(a.workers.length + b.workers.length).toBe(2));
    await settle();
    expect(a.workers).toHaveLength(1);
    expect(b.workers).toHaveLength(1);
  });

  test("when the owning page goes, another takes over, re-sends its init and is told of the takeover", async () => {
    const locks = createLockManager();
    const first = openPage(locks);
    first.handle.postMessage({ type: "init", from: "first" });
    const second = openPage(locks);
    second.handle.postMessage({ type: "init", from: "second" });
    second.handle.postMessage({ type: "getAppOwner", from: "second" });
    const third = openPage(locks);
    third.handle.postMessage({ type: "init", from: "third" });
    // Every page has found the first owner (a busy machine delivers the channel late).
    await vi.waitFor(() => expect(first.workers[0]?.received).toHaveLength(4));
    expect(second.takeovers).toEqual([]);

    first.leave();
    // Sent in the gap between the old owner leaving and the new one announcing itself.
    third.handle.postMessage({ type: "query", from: "third" });
    await vi.waitFor(() => expect(third.takeovers).toHaveLength(1));
    await vi.waitFor(() => expect(second.workers[0]?.received).toHaveLength(2));
    await settle();

    expect(second.workers).toHaveLength(1);
    expect(third.workers).toHaveLength(0);
    expect(second.workers[0]!.received).toEqual([
      { type: "init", from: "second" },
      { type: "query", from: "third" },
    ]);
    expect(second.takeovers).toHaveLength(1);

    second.workers[0]!.emit({ type: "onGetAppOwner" });
    await vi.waitFor(() => expect(third.got).toHaveLength(1));
    expect(third.got).toEqual([{ type: "onGetAppOwner" }]);
    expect(second.got).toEqual([{ type: "onGetAppOwner" }]);
  });

  test("a restarted worker replaces the owner's own: the old one ends and is no longer heard, the new one gets init, every page a takeover", async () => {
    const locks = createLockManager();
    const owner = openPage(locks);
    owner.handle.postMessage({ type: "init", from: "owner" });
    const other = openPage(locks);
    await vi.waitFor(() => expect(owner.workers[0]?.received).toHaveLength(1));
    await settle();
    expect(other.handle.restart?.()).toBe(false);

    expect(owner.handle.restart?.()).toBe(true);
    const [old, fresh] = owner.workers;
    expect(old!.ended).toBe(true);
    expect(fresh!.received).toEqual([{ type: "init", from: "owner" }]);
    expect(owner.takeovers).toHaveLength(1);
    await vi.waitFor(() => expect(other.takeovers).toHaveLength(1));

    old!.emit({ type: "onError", n: 1 });
    fresh!.emit({ type: "refreshQueries", n: 2 });
    owner.handle.postMessage({ type: "query", from: "owner" });
    other.handle.postMessage({ type: "query", from: "other" });
    await vi.waitFor(() => expect(other.got).toHaveLength(1));
    await vi.waitFor(() => expect(fresh!.received).toHaveLength(3));
    expect([owner.got, other.got]).toEqual([[{ type: "refreshQueries", n: 2 }], [{ type: "refreshQueries", n: 2 }]]);
    expect(old!.received).toEqual([{ type: "init", from: "owner" }]);
  });

  test("a page opened later does not make the others think the worker changed", async () => {
    const locks = createLockManager();
    const first = openPage(locks);
    const second = openPage(locks);
    await settle();
    openPage(locks);
    await settle();
    expect(first.takeovers).toEqual([]);
    expect(second.takeovers).toEqual([]);
  });
});
