import { describe, expect, test, vi } from "vitest";
import { createRandomBytes } from "../../web/store/types/random";
import { ok } from "../../web/store/types/result";
import { createStoreConsole } from "../../web/store/types/storeConsole";
import { createAppOwner, createOwnerSecret } from "../../web/store/sync/ownerKeys";
import { decodeProtocolMessage } from "../../web/store/sync/protocolMessage";
import { SubscriptionFlag } from "../../web/store/sync/protocolTypes";
import type { WebSocketTransportOptions } from "../../web/store/sync/relayConnection";
import { createTestDevice } from "../relay/TestDevice";

const randomBytes = createRandomBytes();
const newOwner = () => createAppOwner(createOwnerSecret(randomBytes));

interface FakeTransport {
  readonly url: string;
  readonly options: WebSocketTransportOptions;
  readonly sent: Uint8Array[];
  open: boolean;
  disposed: boolean;
}

/** Transports whose opening the test decides. */
const fakeTransports = () => {
  const made: FakeTransport[] = [];
  const createWebSocket = (url: string, options: WebSocketTransportOptions) => {
    const fake: FakeTransport = { url, options, sent: [], open: false, disposed: false };
    made.push(fake);
    return {
      send: (bytes: Uint8Array) => {
        if (!fake.open) return { ok: false as const, error: { type: "WebSocketSendError" as const } };
        fake.sent.push(bytes);
        return ok();
      },
      isOpen: () => fake.open,
      dispose: () => {
        fake.disposed = true;
        fake.open = false;
      },
    };
  };
  const open = (fake: FakeTransport) => {
    fake.open = true;
    fake.options.onOpen?.();
  };
  return { made, createWebSocket, open };
};

const subscriptions = (fake: FakeTransport) =>
  fake.sent.map((bytes) => {
    const message = decodeProtocolMessage(bytes);
    return { ownerId: message.ownerId, flag: "subscriptionFlag" in message ? message.subscriptionFlag : null };
  });

describe("owners and transports", () => {
  test("an owner added while connecting is announced once on opening; one added while open at once", async () => {
    const owner = newOwner();
    const transports = fakeTransports();
    const device = await createTestDevice(owner, "ws://relay.test", { createWebSocket: transports.createWebSocket });
    expect(transports.made.map((t) => t.url)).toEqual(["ws://relay.test"]);
    const [fake] = transports.made as [FakeTransport];
    expect(fake.options.binaryType).toBe("arraybuffer");
    expect(fake.sent).toEqual([]);

    transports.open(fake);
    expect(subscriptions(fake)).toEqual([{ ownerId: owner.id, flag: SubscriptionFlag.Subscribe }]);

    const second = newOwner();
    device.sync.useOwner(true, second);
    expect(subscriptions(fake).slice(1)).toEqual([{ ownerId: second.id, flag: SubscriptionFlag.Subscribe }]);
    expect(transports.made.length).toBe(1);
  });

  test("removing the last owner unsubscribes and closes the socket 100 ms later; an owner back sooner keeps it", async () => {
    const owner = newOwner();
    const transports = fakeTransports();
    const device = await createTestDevice(owner, "ws://relay.test", { createWebSocket: transports.createWebSocket });
    const [fake] = transports.made as [FakeTransport];
    transports.open(fake);

    // The delay itself is under test: the clock is the test's, so a busy machine cannot stretch it.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      device.sync.useOwner(false, owner);
      expect(subscriptions(fake).at(-1)).toEqual({ ownerId: owner.id, flag: SubscriptionFlag.Unsubscribe });
      vi.advanceTimersByTime(40);
      device.sync.useOwner(true, owner);
      vi.advanceTimersByTime(150);
      expect(fake.disposed).toBe(false);
      expect(transports.made.length).toBe(1);

      device.sync.useOwner(false, owner);
      vi.advanceTimersByTime(99);
      expect(fake.disposed).toBe(false);
      vi.advanceTimersByTime(1);
      expect(fake.disposed).toBe(true);
    } finally {
      vi.useRealTimers();
    }
    // Removing an owner that is gone is only a warning.
    device.sync.useOwner(false, owner);
    expect(device.errors).toEqual([]);
  });

  test("messages on a socket are handled only while it is registered, and text is ignored", async () => {
    const owner = newOwner();
    const transports = fakeTransports();
    const device = await createTestDevice(owner, "ws://relay.test", { createWebSocket: transports.createWebSocket });
    const [fake] = transports.made as [FakeTransport];
    transports.open(fake);
    fake.options.onMessage?.("not binary");
    fake.options.onMessage?.(new Uint8Array([1, 2, 3]).buffer);
    await vi.waitFor(() => expect(device.errors.length).toBeGreaterThan(0));
    expect(device.errors.map((e) => e.type)).toEqual(["ProtocolInvalidDataError"]);
    device.sync.useOwner(false, owner);
    await vi.waitFor(() => expect(fake.disposed).toBe(true));
    fake.options.onMessage?.(new Uint8Array([1, 2, 3]).buffer);
    // A socket registered afterwards handles the same bytes: once its error is in, the
    // first socket's would have come before it.
    device.sync.useOwner(true, owner);
    const next = transports.made[1]!;
    transports.open(next);
    next.options.onMessage?.(new Uint8Array([1, 2, 3]).buffer);
    await vi.waitFor(() => expect(device.errors.length).toBeGreaterThan(1));
    expect(device.errors.length).toBe(2);
  });

  test("log lines never carry the relay's access token", async () => {
    const lines: unknown[][] = [];
    const capture = new Proxy({} as Console, { get: () => (...args: unknown[]) => lines.push(args) });
    const storeConsole = createStoreConsole(capture);
    storeConsole.enabled = true;
    const owner = newOwner();
    const transports = fakeTransports();
    await createTestDevice(owner, "wss://relay.test/?token=s3cret&x=1", {
      createWebSocket: transports.createWebSocket,
      console: storeConsole,
    });
    const [fake] = transports.made as [FakeTransport];
    transports.open(fake);
    fake.options.onError?.({ type: "RetryError", cause: { type: "WebSocketConnectError" }, attempts: 1 } as never);
    const logged = JSON.stringify(lines);
    expect(fake.url).toBe("wss://relay.test/?token=s3cret&x=1");
    expect(logged).toContain("token=[secret]&x=1");
    expect(logged).not.toContain("s3cret");
  });
});
