/**
 * Sync against a relay that holds bad changes: the good ones travelling
 * with them are still applied, the bad ones are reported once and not
 * fetched again, and a change from the future waits for the clock.
 */
import { afterEach, describe, expect, test } from "vitest";
import WebSocket from "ws";
import type { DbChange } from "../../web/store/types/dbChange";
import { createId, idToIdBytes } from "../../web/store/types/id";
import { createRandomBytes } from "../../web/store/types/random";
import { encryptChange } from "../../web/store/sync/changeEncryption";
import { createAppOwner, createOwnerSecret, type AppOwner } from "../../web/store/sync/ownerKeys";
import { createProtocolMessageBuilder } from "../../web/store/sync/protocolMessageBuilder";
import { MessageType, type EncryptedDbChangeMessage } from "../../web/store/sync/protocolTypes";
import { createSymmetricCrypto } from "../../web/store/sync/symmetricCrypto";
import { timestampToBytes, type Counter, type Millis, type NodeId, type Timestamp } from "../../web/store/timestamps/timestamp";
import { createTestDevice, waitFor, type TestDevice } from "../relay/TestDevice";
import { startTestRelay, type TestRelay } from "../relay/TestRelay";

const randomBytes = createRandomBytes();
const crypto = createSymmetricCrypto(randomBytes);
const newOwner = () => createAppOwner(createOwnerSecret(randomBytes));
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

const recipe = (title: string): DbChange =>
  ({ table: "recipes", id: createId(randomBytes), values: { title }, isInsert: true, isDelete: null }) as DbChange;

const stampAt = (millis: number, counter = 0): Timestamp => ({
  millis: millis as Millis,
  counter: counter as Counter,
  nodeId: "00000000000000ff" as NodeId,
});

const sealed = (owner: AppOwner, timestamp: Timestamp, title: string): EncryptedDbChangeMessage => ({
  timestamp,
  change: encryptChange(crypto, { timestamp, change: recipe(title) }, owner.encryptionKey),
});

const minute = 60_000;

/** One bad change made next to the valid ones, as a relay might hold it. */
const faults = {
  tampered: (owner: AppOwner, valid: ReadonlyArray<EncryptedDbChangeMessage>, now: number) => {
    const bad = sealed(owner, stampAt(now + 100), "Tampered");
    bad.change[bad.change.length - 1]! ^= 1;
    return bad;
  },
  "for another owner key": (_owner: AppOwner, _valid: ReadonlyArray<EncryptedDbChangeMessage>, now: number) =>
    sealed(newOwner(), stampAt(now + 100), "Not ours"),
  "replayed under another timestamp": (_owner: AppOwner, valid: ReadonlyArray<EncryptedDbChangeMessage>, now: number) => ({
    timestamp: stampAt(now + 100),
    change: valid[0]!.change,
  }),
  "10 minutes in the future": (owner: AppOwner, _valid: ReadonlyArray<EncryptedDbChangeMessage>, now: number) =>
    sealed(owner, stampAt(now + 10 * minute), "From the future"),
};

let cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.reverse()) await step();
  cleanup = [];
});

const startRelay = async (): Promise<TestRelay> => {
  const relay = await startTestRelay();
  cleanup.push(() => relay.stop());
  return relay;
};

const joinDevice = async (owner: AppOwner, relay: TestRelay, time?: { now: () => number }): Promise<TestDevice> => {
  const device = await createTestDevice(owner, relay.url, time ? { time } : {});
  cleanup.push(() => device.stop());
  return device;
};

describe("a relay answer holding one bad change among valid ones", () => {
  test.each([
    { fault: "tampered", error: "SymmetricCryptoDecryptError" },
    { fault: "for another owner key", error: "SymmetricCryptoDecryptError" },
    { fault: "replayed under another timestamp", error: "ProtocolTimestampMismatchError" },
    { fault: "10 minutes in the future", error: "TimestampDriftError" },
  ] as const)("one $fault: the 20 valid ones are applied, $error is reported once and the bad one is not fetched again", async ({ fault, error }) => {
    const relay = await startRelay();
    const owner = newOwner();
    const start = Date.now();
    let now = start;
    const valid = Array.from({ length: 20 }, (_, i) => sealed(owner, stampAt(start - minute + i), `Valid ${i}`));
    const bad = faults[fault](owner, valid, start);
    relay.core.storage.insert(
      idToIdBytes(owner.id),
      [...valid, bad].map((m) => ({ timestamp: timestampToBytes(m.timestamp), change: m.change })),
    );

    const device = await joinDevice(owner, relay, { now: () => now });
    await waitFor(() => device.rows().length === 20, 5000, "the valid changes");
    await waitFor(() => device.errors.length > 0, 5000, "the bad change's error");
    // Reported once: no second report comes in the time it would take.
    await sleep(200);
    expect(device.errors.map((e) => e.type)).toEqual([error]);

    // Reconnecting at once reconciles again: the bad change waits its turn and is not sent a second time.
    const sentBefore = relay.traffic.sent;
    const receivedBefore = device.received.count;
    await relay.stop();
    await relay.restart();
    await waitFor(() => relay.core.subscriberCount(owner.id) === 1, 10_000, "the reconnection");
    await sleep(300);
    expect(relay.traffic.sent).toBe(sentBefore);
    expect(device.received.count).toBe(receivedBefore);
    expect(device.errors.length).toBe(1);

    if (fault !== "10 minutes in the future") return;
    // Once the device's clock allows it, the next sync takes it.
    now = start + 10 * minute + 1000;
    await relay.stop();
    await relay.restart();
    await waitFor(() => device.rows().length === 21, 10_000, "the change from the future");
    expect(device.errors.length).toBe(1);
  });
});

describe("a live broadcast", () => {
  test.each([
    { fault: "tampered", error: "SymmetricCryptoDecryptError" },
    { fault: "10 minutes in the future", error: "TimestampDriftError" },
  ] as const)("carrying one valid and one $fault change applies the valid one and reports $error once", async ({ fault, error }) => {
    const relay = await startRelay();
    const owner = newOwner();
    const device = await joinDevice(owner, relay);
    await waitFor(() => relay.core.subscriberCount(owner.id) === 1, 5000, "the subscription");

    const now = Date.now();
    const good = sealed(owner, stampAt(now), "Valid");
    const builder = createProtocolMessageBuilder(owner.id, { messageType: MessageType.Request, writeKey: owner.writeKey });
    builder.addMessage(good);
    builder.addMessage(faults[fault](owner, [good], now));
    const rogue = new WebSocket(relay.url);
    await new Promise((resolve) => rogue.once("open", resolve));
    rogue.send(builder.unwrap());
    await waitFor(() => device.rows().length === 1, 5000, "the valid change");
    await waitFor(() => device.errors.length > 0, 5000, "the bad change's error");
    // Reported once: no second report comes in the time it would take.
    await sleep(200);
    rogue.close();
    expect(device.rows()[0]).toMatchObject({ title: "Valid" });
    expect(device.errors.map((e) => e.type)).toEqual([error]);
  });
});
