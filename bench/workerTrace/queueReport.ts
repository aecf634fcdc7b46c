// The database worker's queue at start as the benchmarks print it: what was
// handled ahead of the sheet's query while it waited, and the route's reads.
import type { TracedMessage, WorkerTrace } from "../../tests/e2e/workerTrace/traceTypes";

export interface QueueFigures {
  /** Wall-clock times: the page sent the sheet's query, the worker answered it. */
  readonly sheetSentAt: number;
  readonly sheetAnsweredAt: number;
  readonly sheetWaitMs: number;
  readonly sheetRunMs: number;
  /** What the worker handled while the sheet's query waited, by kind. */
  readonly ahead: string;
  /** From the worker's start to the sheet's answer. */
  readonly routeReads: number;
  readonly routeBytes: number;
  readonly routeMs: number;
}

const sheetMessage = (trace: WorkerTrace) => trace.messages.find((message) => message.what.includes("recipe sheet"));
const round = (ms: number) => Math.round(ms).toLocaleString("en");
const named = (message: TracedMessage) => `${message.what}${message.background ? " (background)" : ""}`;

export const queueFigures = (trace: WorkerTrace): QueueFigures => {
  const sheet = sheetMessage(trace);
  const until = sheet?.endedAt ?? Infinity;
  const handled = trace.messages.filter((message) => message.endedAt <= until);
  const ahead = sheet ? trace.messages.filter((message) => message.startedAt >= sheet.arrivedAt && message.startedAt < sheet.startedAt) : [];
  const kinds = new Map<string, { count: number; ms: number; reads: number }>();
  for (const message of ahead) {
    const kind = kinds.get(named(message)) ?? { count: 0, ms: 0, reads: 0 };
    kinds.set(named(message), { count: kind.count + 1, ms: kind.ms + message.endedAt - message.startedAt, reads: kind.reads + message.route.reads });
  }
  return {
    sheetSentAt: sheet?.arrivedAt ?? Number.NaN,
    sheetAnsweredAt: sheet?.endedAt ?? Number.NaN,
    sheetWaitMs: sheet ? sheet.startedAt - sheet.arrivedAt : Number.NaN,
    sheetRunMs: sheet ? sheet.endedAt - sheet.startedAt : Number.NaN,
    ahead:
      kinds.size === 0
        ? "nothing"
        : [...kinds].map(([what, k]) => `${k.count} × ${what} (${round(k.ms)} ms, ${k.reads} route reads)`).join(", "),
    routeReads: trace.opening.reads + handled.reduce((sum, message) => sum + message.route.reads, 0),
    routeBytes: trace.opening.bytes + handled.reduce((sum, message) => sum + message.route.bytes, 0),
    routeMs: trace.opening.ms + handled.reduce((sum, message) => sum + message.route.ms, 0),
  };
};

/** Every message the page was told of, in the order handled; runs of one kind without reads as one line. */
export const printQueue = (trace: WorkerTrace, indent: string): void => {
  const sheet = sheetMessage(trace);
  const at = (time: number) => round(time - trace.startedAt).padStart(7);
  console.log(
    `${indent}the worker's queue, ms from its start (opening the database: ${trace.opening.reads} route reads, ${(trace.opening.bytes / 1048576).toFixed(1)} MiB of which ${((trace.opening.logBytes ?? 0) / 1048576).toFixed(1)} MiB of the log, ${round(trace.opening.ms)} ms):`,
  );
  console.log(`${indent}     sent  started    ended  waited    ran  reads    MiB  what`);
  const rows: Array<{ first: TracedMessage; last: TracedMessage; count: number; ran: number }> = [];
  for (const message of trace.messages) {
    const run = rows.at(-1);
    if (run && message !== sheet && run.first !== sheet && named(run.first) === named(message) && message.route.reads === 0 && run.first.route.reads === 0) {
      run.last = message;
      run.count++;
      run.ran += message.endedAt - message.startedAt;
    } else rows.push({ first: message, last: message, count: 1, ran: message.endedAt - message.startedAt });
  }
  for (const { first, last, count, ran } of rows) {
    console.log(
      `${indent}  ${at(first.arrivedAt)}  ${at(first.startedAt)}  ${at(last.endedAt)}  ${round(first.startedAt - first.arrivedAt).padStart(6)}  ${round(ran).padStart(5)}` +
        `  ${String(first.route.reads).padStart(5)}  ${(first.route.bytes / 1048576).toFixed(1).padStart(5)}  ${named(first)}${count > 1 ? ` (${count} in a row)` : ""}${first === sheet ? "   <- the sheet's query" : ""}`,
    );
  }
};
