/// <reference lib="webworker" />
// The application's database worker, watched: when each message arrived, when
// its handling started and ended, and the route's reads of the database file
// meanwhile (in the desktop window every read is a request to the host). Each
// handled message is told to the page over a broadcast channel as it ends.
import { handleDbWorkerMessage } from "../../../web/store/worker/DbWorkerHandlers";
import { startDbWorker } from "../../../web/store/worker/DbWorkerMain";
import type { DbWorkerInput } from "../../../web/store/worker/WorkerMessages";
import { queriesLabel } from "./queryLabel";
import { traceChannelName, type RouteUse, type TracedMessage } from "./traceTypes";

const scope = self as unknown as DedicatedWorkerGlobalScope;
const now = () => performance.timeOrigin + performance.now();
const startedAt = now();

const route = { reads: 0, bytes: 0, ms: 0, logBytes: 0, other: 0 };
const since = (before: RouteUse): RouteUse => ({
  reads: route.reads - before.reads,
  bytes: route.bytes - before.bytes,
  ms: route.ms - before.ms,
  logBytes: route.logBytes - before.logBytes,
  other: route.other - before.other,
});
const requestUrls = new WeakMap<XMLHttpRequest, string>();
const { open, send } = XMLHttpRequest.prototype;
XMLHttpRequest.prototype.open = function (this: XMLHttpRequest, ...args: unknown[]) {
  requestUrls.set(this, String(args[1]));
  return (open as (...a: unknown[]) => void).apply(this, args);
};
XMLHttpRequest.prototype.send = function (this: XMLHttpRequest, body?: XMLHttpRequestBodyInit | null) {
  const url = requestUrls.get(this) ?? "";
  const began = performance.now();
  try {
    send.call(this, body);
  } finally {
    if (url.includes("/db/")) {
      route.ms += performance.now() - began;
      if (/op=readv?(&|$)/.test(url)) {
        const bytes = this.response instanceof ArrayBuffer ? this.response.byteLength : 0;
        route.reads++;
        route.bytes += bytes;
        if (/-wal\?/.test(url)) route.logBytes += bytes;
      } else route.other++;
    }
  }
};

const channel = new BroadcastChannel(traceChannelName);

const what = (message: DbWorkerInput) =>
  message.type === "query" ? queriesLabel(message.queries) : message.type === "mutate" ? `mutate ×${message.changes.length}` : message.type;

let opened = false;
startDbWorker(scope, (worker, message) => {
  if (!opened) {
    opened = true;
    channel.postMessage({ type: "opened", startedAt, opening: { ...route } });
  }
  const before = { ...route };
  const began = now();
  try {
    handleDbWorkerMessage(worker, message);
  } finally {
    const traced: TracedMessage = {
      what: what(message),
      background: (message as { background?: boolean }).background === true,
      arrivedAt: (message as { benchPostedAt?: number }).benchPostedAt ?? began,
      startedAt: began,
      endedAt: now(),
      route: since(before),
    };
    channel.postMessage({ type: "message", traced });
  }
});
