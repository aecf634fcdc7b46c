// What the traced database worker tells the page of each message it handled.

/** The route's requests (reads of the database file through the host) in a stretch of the worker's time. */
export interface RouteUse {
  readonly reads: number;
  readonly bytes: number;
  readonly ms: number;
  /** Of the bytes, those read from the write-ahead log. */
  readonly logBytes: number;
  /** Writes, size and lock requests. */
  readonly other: number;
}

export interface TracedMessage {
  /** The message's type, and for a query what it asks ("feed part", "pictures ×4", ...). */
  readonly what: string;
  readonly background: boolean;
  /** Wall-clock times (ms since 1970): the page sent it, the worker began and ended it. */
  readonly arrivedAt: number;
  readonly startedAt: number;
  readonly endedAt: number;
  readonly route: RouteUse;
}

export interface WorkerTrace {
  /** The worker's script started, and the route's use from then until its first message was handled. */
  readonly startedAt: number;
  readonly opening: RouteUse;
  readonly messages: ReadonlyArray<TracedMessage>;
}

export const traceChannelName = "morvel-bench-worker-trace";
