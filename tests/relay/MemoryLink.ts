/**
 * Sockets between devices and a relay handler in memory, for tests that
 * play a relay that stops answering or misbehaves: no ports, no back-off
 * waits, and a clock and timers the test moves by hand.
 */
import { err, ok } from "../../web/store/types/Result";
import type { CreateWebSocketTransport, WebSocketTransportOptions } from "../../web/store/sync/RelayConnection";
import type { SyncTimers } from "../../web/store/sync/RelayWatch";
import type { RelayPeer } from "./RelayCore";

export interface RelayHandler {
  readonly handle: (bytes: Uint8Array, from: RelayPeer) => void;
  readonly disconnect?: (peer: RelayPeer) => void;
}

export interface MemoryLink {
  readonly createWebSocket: CreateWebSocketTransport;
  /** While true the relay neither reads nor sends; the socket stays open. A new connection ends it. */
  silent: boolean;
  /** Every message a device handed to its socket, also those the silence swallowed. */
  readonly sent: Uint8Array[];
  readonly connections: () => number;
  /** Connections the devices gave up themselves. */
  readonly reconnects: () => number;
  /** The relay closes every connection; each device connects again at once. */
  readonly dropAll: () => void;
  /**
   * Whether the relay can be reached. Made unreachable, it closes every
   * connection and each device's next one waits until it is reachable again.
   */
  readonly setReachable: (reachable: boolean) => void;
  /** Resolves once nothing has moved over the link for a moment of real time. */
  readonly idle: () => Promise<void>;
  /** A device's pause between slices of received changes, counted as work on the link until it ends. */
  readonly yieldToPage: () => Promise<void>;
}

export const createMemoryLink = (relay: RelayHandler): MemoryLink => {
  let connections = 0;
  let reconnects = 0;
  let lastActivity = Date.now();
  let inFlight = 0;
  const closers = new Set<() => void>();
  let reachable = true;
  let waiting: Array<() => void> = [];
  const later = (run: () => void) => {
    inFlight++;
    lastActivity = Date.now();
    setImmediate(() => {
      inFlight--;
      lastActivity = Date.now();
      run();
    });
  };

  const link: MemoryLink = {
    silent: false,
    sent: [],
    connections: () => connections,
    reconnects: () => reconnects,
    dropAll: () => {
      for (const close of [...closers]) close();
    },
    setReachable: (now) => {
      reachable = now;
      if (!reachable) return link.dropAll();
      const connects = waiting;
      waiting = [];
      for (const connect of connects) later(connect);
    },
    yieldToPage: () => new Promise<void>((resolve) => later(resolve)),
    idle: async () => {
      while (inFlight > 0 || Date.now() - lastActivity < 40) await new Promise((resolve) => setTimeout(resolve, 10));
    },
    createWebSocket: (_url: string, options: WebSocketTransportOptions) => {
      let peer: RelayPeer | null = null;
      let disposed = false;

      const connect = () => {
        if (disposed) return;
        if (!reachable) {
          waiting.push(connect);
          return;
        }
        connections++;
        // A new socket is a new path: the silence of the old one does not reach it.
        link.silent = false;
        const current: RelayPeer = {
          send: (bytes) => {
            if (peer !== current || link.silent) return;
            const copy = bytes.slice();
            later(() => {
              if (peer === current) options.onMessage?.(copy.buffer);
            });
          },
        };
        peer = current;
        later(() => options.onOpen?.());
      };

      const drop = () => {
        if (peer) relay.disconnect?.(peer);
        peer = null;
      };

      const close = () => {
        if (!peer) return;
        drop();
        options.onClose?.({ code: 1001, reason: "closed", wasClean: false });
        later(connect);
      };
      closers.add(close);
      later(connect);
      return {
        send: (data: Uint8Array) => {
          if (!peer) return err({ type: "WebSocketSendError" as const });
          link.sent.push(data);
          if (link.silent) return ok();
          const from = peer;
          const copy = data.slice();
          later(() => {
            if (peer === from) relay.handle(copy, from);
          });
          return ok();
        },
        isOpen: () => peer !== null,
        reconnect: () => {
          if (!peer) return;
          reconnects++;
          close();
        },
        dispose: () => {
          disposed = true;
          closers.delete(close);
          drop();
        },
      };
    },
  };
  return link;
};

export interface FakeClock {
  readonly now: () => number;
  readonly timers: SyncTimers;
  /**
   * Moves the clock on, running each timer when its time comes and letting
   * what it starts settle (`settle`) before the next.
   */
  readonly advance: (millis: number, settle: () => Promise<void>) => Promise<void>;
}

export const createFakeClock = (start: number): FakeClock => {
  let now = start;
  let nextId = 1;
  const pending = new Map<number, { readonly at: number; readonly callback: () => void }>();
  return {
    now: () => now,
    timers: {
      setTimeout: (callback, millis) => {
        const id = nextId++;
        pending.set(id, { at: now + millis, callback });
        return id;
      },
      clearTimeout: (handle) => {
        pending.delete(handle as number);
      },
    },
    advance: async (millis, settle) => {
      // What is already under way happens before the clock moves.
      await settle();
      const end = now + millis;
      for (;;) {
        let due: [number, { at: number; callback: () => void }] | null = null;
        for (const entry of pending) if (entry[1].at <= end && (!due || entry[1].at < due[1].at)) due = entry;
        if (!due) break;
        pending.delete(due[0]);
        now = Math.max(now, due[1].at);
        due[1].callback();
        await settle();
      }
      now = end;
      await settle();
    },
  };
};
