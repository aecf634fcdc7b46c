// Imported by a bench page before the application: the store's database worker
// is started from the watched copy (tracedDbWorker.ts), and what it tells is
// gathered here.
import tracedWorkerUrl from "./tracedDbWorker?worker&url";
import { traceChannelName, type RouteUse, type TracedMessage, type WorkerTrace } from "./traceTypes";

let startedAt = 0;
let opening: RouteUse = { reads: 0, bytes: 0, ms: 0, logBytes: 0, other: 0 };
const messages: TracedMessage[] = [];
new BroadcastChannel(traceChannelName).onmessage = (event: MessageEvent) => {
  const data = event.data as { type: "opened"; startedAt: number; opening: RouteUse } | { type: "message"; traced: TracedMessage };
  if (data.type === "opened") ({ startedAt, opening } = data);
  else messages.push(data.traced);
};

const PageWorker = window.Worker;
window.Worker = class extends PageWorker {
  constructor(url: string | URL, options?: WorkerOptions) {
    const traced = options?.name?.startsWith("darvo-db") === true;
    super(traced ? tracedWorkerUrl : url, options);
    if (!traced) return;
    // The worker sees a message only once it is done with the one before: the page says when it sent it.
    const post = this.postMessage.bind(this) as (message: unknown, transfer?: Transferable[]) => void;
    this.postMessage = ((message: unknown, transfer?: Transferable[]) =>
      post(typeof message === "object" && message !== null ? { ...message, benchPostedAt: performance.timeOrigin + performance.now() } : message, transfer)) as Worker["postMessage"];
  }
};

/** What the worker has told so far. */
export const workerTrace = (): WorkerTrace => ({ startedAt, opening, messages: [...messages] });
