/**
 * Real WebSocket transports that count what they move, so that a test on a
 * fake clock can wait until every message on the wire has been handled
 * before it moves the clock on.
 */
import WebSocket from "ws";
import {
  createWebSocketTransport,
  type CreateWebSocketTransport,
  type SocketConstructor,
} from "../../web/store/sync/relayConnection";
import type { TestRelay } from "./TestRelay";
import type { RelayHandler } from "./MemoryLink";
import { slowMachineBudget } from "./TestDevice";

export interface CountedSockets {
  readonly createWebSocket: CreateWebSocketTransport;
  /** The engine's pause between slices of received changes, counted as handling still under way. */
  readonly yieldToPage: () => Promise<void>;
  readonly counts: { sent: number; received: number; handling: number };
}

const nextTurn = () => new Promise<void>((resolve) => setImmediate(resolve));

export const countedSockets = (): CountedSockets => {
  const counts = { sent: 0, received: 0, handling: 0 };
  const createWebSocket: CreateWebSocketTransport = (address, options) => {
    const transport = createWebSocketTransport(
      address,
      {
        ...options,
        onMessage: (data) => {
          counts.received++;
          counts.handling++;
          options.onMessage?.(data);
          // The engine handles a message in promise steps, and its pauses count themselves: one turn later it is done.
          setImmediate(() => counts.handling--);
        },
      },
      { WebSocket: WebSocket as unknown as SocketConstructor, random: Math.random },
    );
    return {
      ...transport,
      send: (bytes) => {
        const sent = transport.send(bytes);
        if (sent.ok) counts.sent++;
        return sent;
      },
    };
  };
  const yieldToPage = async () => {
    counts.handling++;
    await new Promise((resolve) => setTimeout(resolve, 0));
    counts.handling--;
  };
  return { createWebSocket, yieldToPage, counts };
};

/**
 * Resolves once the relay has read all the device sent, the device all the
 * relay sent, and the device has handled it: nothing is left on the way.
 */
export const settled = async (relay: TestRelay<RelayHandler>, sockets: CountedSockets, timeout = slowMachineBudget): Promise<void> => {
  const started = Date.now();
  const quiet = () =>
    relay.traffic.received === sockets.counts.sent &&
    relay.traffic.sent === sockets.counts.received &&
    sockets.counts.handling === 0;
  for (;;) {
    await nextTurn();
    if (quiet()) {
      await nextTurn();
      if (quiet()) return;
    }
    if (Date.now() - started > timeout) throw new Error("Timed out waiting for the relay exchange to settle");
    await new Promise((resolve) => setTimeout(resolve, 2));
  }
};

/** After an outage: what was lost with the old sockets no longer counts as on the way. */
export const forgetLost = (relay: TestRelay<RelayHandler>, sockets: CountedSockets): void => {
  sockets.counts.sent = relay.traffic.received;
  sockets.counts.received = relay.traffic.sent;
};
