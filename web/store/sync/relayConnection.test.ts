import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { backoffDelay } from "./backoff";
import { createWebSocketTransport, type SocketLike, type WebSocketTransportError } from "./relayConnection";

/** A socket whose events the test fires by hand. */
class FakeSocket implements SocketLike {
  static created: Array<{ socket: FakeSocket; at: number }> = [];
  /** How many of the next sockets fail as soon as they are made. */
  static failing = 0;
  binaryType = "blob";
  readyState = 0;
  onopen: SocketLike["onopen"] = null;
  onclose: SocketLike["onclose"] = null;
  onerror: SocketLike["onerror"] = null;
  onmessage: SocketLike["onmessage"] = null;
  sent: Uint8Array[] = [];
  constructor(readonly url: string) {
    FakeSocket.created.push({ socket: this, at: Date.now() });
    if (FakeSocket.failing > 0) {
      FakeSocket.failing--;
      queueMicrotask(() => this.fail());
    }
  }
  send(data: Uint8Array) {
    this.sent.push(data);
  }
  close() {
    this.readyState = 3;
  }
  open() {
    this.readyState = 1;
    this.onopen?.({});
  }
  fail() {
    this.readyState = 3;
    this.onerror?.({ kind: "error" });
    this.onclose?.({ code: 1006, reason: "", wasClean: false });
  }
  drop() {
    this.readyState = 3;
    this.onclose?.({ code: 1001, reason: "gone", wasClean: true });
  }
}

const lastSocket = () => FakeSocket.created.at(-1)!.socket;

beforeEach(() => {
  vi.useFakeTimers();
  FakeSocket.created = [];
  FakeSocket.failing = 0;
});
afterEach(() => vi.useRealTimers());

const startTransport = (random: () => number) => {
  const errors: WebSocketTransportError[] = [];
  const events: string[] = [];
  const transport = createWebSocketTransport(
    "ws://relay.test",
    {
      binaryType: "arraybuffer",
      onOpen: () => events.push("open"),
      onClose: () => events.push("close"),
      onMessage: (data) => events.push(`message:${String(data)}`),
      onError: (error) => errors.push(error),
    },
    { WebSocket: FakeSocket, random },
  );
  return { transport, errors, events };
};

const gapsBetweenSockets = () =>
  FakeSocket.created.slice(1).map((entry, i) => entry.at - FakeSocket.created[i]!.at);

describe("back-off delays", () => {
  test.each([
    { random: 0, factor: 0.5 },
    { random: 0.5, factor: 1 },
    { random: 0.999, factor: 1.499 },
  ])("after 1 to 7 failures with random $random", ({ random, factor }) => {
    const delays = [1, 2, 3, 4, 5, 6, 7].map((attempts) => backoffDelay(attempts, random));
    expect(delays).toEqual([1, 2, 4, 8, 16, 30, 30].map((s) => Math.floor(s * 1000 * factor)));
  });
});

describe("reconnecting transport", () => {
  test("an unreachable relay is retried after 1, 2, 4, 8, 16, 30, 30 s times the jitter, without end", async () => {
    FakeSocket.failing = Infinity;
    const { errors } = startTransport(() => 0.25);
    expect(lastSocket().binaryType).toBe("arraybuffer");
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    const gaps = gapsBetweenSockets();
    expect(gaps.slice(0, 7)).toEqual([1, 2, 4, 8, 16, 30, 30].map((s) => s * 1000 * 0.75));
    expect(gaps.length).toBeGreaterThan(20);
    expect(new Set(gaps.slice(5))).toEqual(new Set([22_500]));
    expect(errors.every((error) => error.type === "WebSocketConnectError")).toBe(true);
  });

  test("a connection that opens does not reset the count of attempts", async () => {
    FakeSocket.failing = 5;
    const { transport, events } = startTransport(() => 0.5);
    await vi.advanceTimersByTimeAsync(31_000); // waits of 1 + 2 + 4 + 8 + 16 s
    expect(FakeSocket.created.length).toBe(6);
    const socket = lastSocket();
    socket.open();
    expect(transport.isOpen()).toBe(true);
    await vi.advanceTimersByTimeAsync(3_600_000); // an hour of good connection
    const before = FakeSocket.created.length;
    socket.drop();
    await vi.advanceTimersByTimeAsync(29_999);
    expect(FakeSocket.created.length).toBe(before);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeSocket.created.length).toBe(before + 1); // 30 s, not 1 s
    expect(events).toEqual(expect.arrayContaining(["open", "close"]));
  });

  test("disposing while waiting opens nothing and reports nothing", async () => {
    const { transport, errors, events } = startTransport(() => 0.5);
    lastSocket().fail();
    const reported = errors.length;
    transport.dispose();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(FakeSocket.created.length).toBe(1);
    expect(errors.length).toBe(reported);
    expect(events).toEqual(["close"]);
  });

  test("disposing an open transport closes its socket and stops reconnecting", async () => {
    const { transport, errors } = startTransport(() => 0.5);
    const socket = lastSocket();
    socket.open();
    transport.dispose();
    transport.dispose();
    expect(socket.readyState).toBe(3);
    expect(transport.isOpen()).toBe(false);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(FakeSocket.created.length).toBe(1);
    expect(errors).toEqual([]);
  });

  test("reconnect gives up a socket that never reports its end and opens a new one after the back-off", async () => {
    const { transport, events } = startTransport(() => 0.5);
    const socket = lastSocket();
    socket.open();
    transport.reconnect?.();
    expect(socket.readyState).toBe(3);
    expect(socket.onmessage).toBeNull();
    expect(transport.isOpen()).toBe(false);
    expect(events).toEqual(["open", "close"]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(FakeSocket.created.length).toBe(2);
    lastSocket().open();
    expect(transport.isOpen()).toBe(true);
    transport.dispose();
    transport.reconnect?.();
    expect(FakeSocket.created.length).toBe(2);
  });

  test("send needs an open socket; messages and errors after opening are passed on", async () => {
    const { transport, errors, events } = startTransport(() => 0.5);
    const socket = lastSocket();
    expect(transport.send(new Uint8Array([1]))).toEqual({ ok: false, error: { type: "WebSocketSendError" } });
    socket.open();
    expect(transport.send(new Uint8Array([2]))).toEqual({ ok: true, value: undefined });
    expect(socket.sent).toEqual([new Uint8Array([2])]);
    socket.onmessage?.({ data: "x" });
    socket.onerror?.({ kind: "late" });
    expect(events).toEqual(["open", "message:x"]);
    expect(errors).toEqual([{ type: "WebSocketConnectionError", event: { kind: "late" } }]);
    transport.dispose();
  });
});
