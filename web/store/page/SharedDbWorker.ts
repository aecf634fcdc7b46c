/**
 * One database worker for all pages of one database name. The page that wins
 * the exclusive lock creates the worker and keeps the lock for its whole life;
 * every other page reaches that worker over a broadcast channel of the same
 * name. Callers only see `postMessage` and `onMessage`.
 */

export interface DbWorkerHandle<Input, Output> {
  readonly postMessage: (message: Input) => void;
  /** One listener; a later call replaces it. */
  readonly onMessage: (listener: (message: Output) => void) => void;
  /**
   * Called when a new worker replaced one this page already used (its owning
   * page went away, or was restarted). The new worker has lost whatever was in
   * flight, so the store asks again for what it still waits for.
   */
  readonly onTakeover: (listener: () => void) => void;
  /**
   * Ends the worker this page owns and starts another in its place, for one
   * whose way to its files went away with what was under way; false when
   * another page owns the worker.
   */
  readonly restart?: () => boolean;
}

export interface ChannelLike {
  postMessage(message: unknown): void;
  onmessage: ((event: MessageEvent) => void) | null;
}

export interface WorkerLike {
  postMessage(message: unknown): void;
  onmessage: ((event: MessageEvent) => void) | null;
  terminate?(): void;
}

interface LockManagerLike {
  request(name: string, callback: () => Promise<unknown>): Promise<unknown>;
}

export interface SharedDbWorkerPlatform {
  readonly locks: LockManagerLike;
  readonly createChannel: (name: string) => ChannelLike;
  readonly createWorker: () => WorkerLike;
  /** Told when this page goes away for good, so others stop sending to its worker. */
  readonly onPageLeave: (listener: () => void) => void;
  readonly createWorkerId: () => string;
}

/**
 * `owner-ready` and `owner-leaving` carry the id of the worker they speak of,
 * so a page can tell a new worker from an announcement repeated for a newly
 * opened page.
 */
type ChannelMessage<Input, Output> =
  | { readonly type: "request-owner-ready" }
  | { readonly type: "owner-ready"; readonly workerId: string }
  | { readonly type: "owner-leaving"; readonly workerId: string }
  | { readonly type: "to-worker"; readonly message: Input }
  | { readonly type: "from-worker"; readonly message: Output };

export const sharedWorkerName = (databaseName: string): string =>
  `darvo-sharedwebworker-${databaseName}`;

export const createSharedDbWorker = <Input extends { readonly type: string }, Output>(
  databaseName: string,
  platform: SharedDbWorkerPlatform,
): DbWorkerHandle<Input, Output> => {
  const name = sharedWorkerName(databaseName);
  const channel = platform.createChannel(name);
  const post = (message: ChannelMessage<Input, Output>) => channel.postMessage(message);

  let worker: WorkerLike | null = null;
  let listener: (message: Output) => void = () => {};
  let takeoverListener: () => void = () => {};
  /** The worker the page sends to; null while no owner is known. */
  let knownWorkerId: string | null = null;
  let everKnewOwner = false;
  let queue: Input[] = [];
  /** A fresh worker answers nothing before `init`, so the page keeps its own. */
  let initMessage: Input | null = null;

  const flushToChannel = () => {
    const waiting = queue;
    queue = [];
    for (const message of waiting) post({ type: "to-worker", message });
  };

  channel.onmessage = (event) => {
    const data = event.data as ChannelMessage<Input, Output>;
    switch (data.type) {
      case "owner-ready": {
        if (data.workerId === knownWorkerId) return;
        const isTakeover = everKnewOwner;
        knownWorkerId = data.workerId;
        everKnewOwner = true;
        flushToChannel();
        if (isTakeover) takeoverListener();
        return;
      }
      case "owner-leaving":
        if (data.workerId === knownWorkerId) knownWorkerId = null;
        return;
      case "from-worker":
        listener(data.message);
        return;
      default:
        return;
    }
  };

  post({ type: "request-owner-ready" });

  /** The id of the worker this page owns, once it owns one. */
  let ownWorkerId: string | null = null;

  const startOwnWorker = () => {
    const workerId = platform.createWorkerId();
    const own = platform.createWorker();
    worker = own;
    ownWorkerId = workerId;
    const isTakeover = everKnewOwner;
    knownWorkerId = workerId;
    everKnewOwner = true;

    const waiting = queue;
    queue = [];
    if (initMessage && waiting[0] !== initMessage) own.postMessage(initMessage);
    for (const message of waiting) own.postMessage(message);

    channel.onmessage = (event) => {
      const data = event.data as ChannelMessage<Input, Output>;
      if (data.type === "to-worker") own.postMessage(data.message);
      else if (data.type === "request-owner-ready") post({ type: "owner-ready", workerId });
    };
    own.onmessage = (event) => {
      const message = event.data as Output;
      post({ type: "from-worker", message });
      listener(message);
    };
    post({ type: "owner-ready", workerId });
    if (isTakeover) takeoverListener();
  };

  const becomeOwner = () => {
    platform.onPageLeave(() => {
      if (ownWorkerId !== null) post({ type: "owner-leaving", workerId: ownWorkerId });
    });
    startOwnWorker();
  };

  const restart = () => {
    const old = worker;
    if (!old) return false;
    // Whatever it still says comes from what it held when its way out went.
    old.onmessage = null;
    old.terminate?.();
    startOwnWorker();
    return true;
  };

  void platform.locks.request(name, () => {
    becomeOwner();
    return new Promise<never>(() => {});
  });

  return {
    postMessage: (message) => {
      if (message.type === "init" && !initMessage) initMessage = message;
      if (worker) worker.postMessage(message);
      else if (knownWorkerId !== null) post({ type: "to-worker", message });
      else queue.push(message);
    },
    onMessage: (next) => {
      listener = next;
    },
    onTakeover: (next) => {
      takeoverListener = next;
    },
    restart,
  };
};

/** The handle where there is no page document: it does nothing. */
export const createInertDbWorker = <Input, Output>(): DbWorkerHandle<Input, Output> => ({
  postMessage: () => {},
  onMessage: () => {},
  onTakeover: () => {},
});
