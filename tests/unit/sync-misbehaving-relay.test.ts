/**
 * A relay that misbehaves for a while and then behaves again, over a real
 * WebSocket on a fake clock: reconciliation that stalled comes back on the
 * same connection, a write made meanwhile still reaches the relay, and a
 * relay that swallows writes is reported once and the report cleared.
 */
import { afterEach, describe, expect, test } from "vitest";
import type { DbChange } from "../../web/store/types/dbChange";
import { createId, idToIdBytes } from "../../web/store/types/id";
import { createRandomBytes } from "../../web/store/types/random";
import { encryptChange } from "../../web/store/sync/changeEncryption";
import { createAppOwner, createOwnerSecret, type AppOwner } from "../../web/store/sync/ownerKeys";
import { decodeProtocolMessage } from "../../web/store/sync/protocolMessage";
import { createProtocolMessageBuilder } from "../../web/store/sync/protocolMessageBuilder";
import { MessageType, SubscriptionFlag } from "../../web/store/sync/protocolTypes";
import { maxReceivedMessageSize, oversizedMessage } from "../../web/store/sync/syncEngine";
import { createSymmetricCrypto } from "../../web/store/sync/symmetricCrypto";
import { stallWait } from "../../web/store/sync/relayWatch";
import { timestampToBytes, type Counter, type Millis, type NodeId } from "../../web/store/timestamps/timestamp";
import { startClockedDevice, type ClockedDevice } from "../relay/ClockedDevice";
import type { RelayHandler } from "../relay/MemoryLink";
import { neverConvergingAnswer } from "../relay/NeverConverging";
import { createRelayCore, type RelayCore, type RelayPeer } from "../relay/RelayCore";

const randomBytes = createRandomBytes();
const crypto = createSymmetricCrypto(randomBytes);
const second = 1000;
const minute = 60 * second;

const recipe = (title: string): DbChange =>
  ({ table: "recipes", id: createId(randomBytes), values: { title }, isInsert: true, isDelete: null }) as DbChange;

type Mood = "behaving" | "never converging" | "swallowing writes";

/** The test relay, or for a while one that misbehaves in the way its mood says. */
interface ScriptedRelay extends RelayHandler {
  mood: Mood;
  readonly core: RelayCore;
}

const scriptedRelay = (mood: Mood): ScriptedRelay => {
  const core = createRelayCore();
  const relay: ScriptedRelay = {
    mood,
    core,
    handle: (bytes: Uint8Array, from: RelayPeer) => {
      const message = decodeProtocolMessage(bytes);
      if (relay.mood === "behaving") return core.handle(bytes, from);
      if (relay.mood === "swallowing writes") {
        if (message.messages.length === 0) core.handle(bytes, from);
        return;
      }
      const answer = neverConvergingAnswer(bytes);
      if (answer) from.send(answer);
    },
    disconnect: (peer) => core.disconnect(peer),
  };
  return relay;
};

let cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.reverse()) await step();
  cleanup = [];
});

interface Setup extends ClockedDevice<ScriptedRelay> {
  /** Moves the clock on a second at a time until `condition` holds or `limit` ms passed; returns the time taken. */
  readonly until: (condition: () => boolean, limit: number) => Promise<number>;
}

const setUp = async (scripted: ScriptedRelay, owner = createAppOwner(createOwnerSecret(randomBytes))): Promise<Setup> => {
  const joined = await startClockedDevice(scripted, owner, { cleanup });
  const { clock, advance } = joined;
  return {
    ...joined,
    until: async (condition, limit) => {
      const start = clock.now();
      while (!condition() && clock.now() - start < limit) await advance(second);
      return clock.now() - start;
    },
  };
};

const storedAt = (core: RelayCore, owner: AppOwner) => core.storage.getSize(idToIdBytes(owner.id)) ?? 0;

describe("a reconciliation that stalled", () => {
  test("a write made during the stall reaches the relay within 15 s of it behaving again, on the same connection", async () => {
    const scripted = scriptedRelay("never converging");
    const { owner, device, relay, advance, until } = await setUp(scripted);
    for (let i = 0; i < 4; i++) device.mutate(Array.from({ length: 10 }, (_, j) => recipe(`Recipe ${i}.${j}`)));
    await advance(5 * second);
    expect(device.errors.map((e) => e.type)).toEqual(["ReconciliationStalledError"]);

    await advance(20 * second);
    device.mutate([recipe("Written during the stall")]);
    await advance(40 * second);
    expect(storedAt(scripted.core, owner)).toBe(0);

    scripted.mood = "behaving";
    const took = await until(() => storedAt(scripted.core, owner) === 41, minute);
    expect(storedAt(scripted.core, owner)).toBe(41);
    expect(took).toBeLessThanOrEqual(15 * second);
    expect(relay.connectionCount()).toBe(1);
  }, 60_000);

  test("is tried again on the same connection after a wait, and brings what the relay holds", async () => {
    const scripted = scriptedRelay("never converging");
    const owner = createAppOwner(createOwnerSecret(randomBytes));
    const start = Date.now();
    scripted.core.storage.insert(
      idToIdBytes(owner.id),
      Array.from({ length: 30 }, (_, i) => {
        const timestamp = { millis: (start - minute + i) as Millis, counter: 0 as Counter, nodeId: "00000000000000dd" as NodeId };
        return { timestamp: timestampToBytes(timestamp), change: encryptChange(crypto, { timestamp, change: recipe(`Held ${i}`) }, owner.encryptionKey) };
      }),
    );
    const { device, relay, advance, until } = await setUp(scripted, owner);
    await advance(5 * second);
    expect(device.errors.map((e) => e.type)).toEqual(["ReconciliationStalledError"]);
    expect(device.rows().length).toBe(0);

    scripted.mood = "behaving";
    const took = await until(() => device.rows().length === 30, 2 * stallWait(1));
    expect(device.rows().length).toBe(30);
    expect(took).toBeLessThanOrEqual(stallWait(1));
    expect(relay.connectionCount()).toBe(1);
  }, 60_000);
});

describe("a relay that accepts the socket and swallows every write", () => {
  test("is reported once within 3 minutes, and the report clears when it confirms", async () => {
    const scripted = scriptedRelay("swallowing writes");
    const { owner, device, advance, until } = await setUp(scripted);
    device.mutate([recipe("Never confirmed")]);
    const took = await until(() => device.errors.length > 0, 3 * minute);
    expect(device.errors).toMatchObject([{ type: "RelayUnconfirmedError", ownerId: owner.id }]);
    expect(took).toBeGreaterThanOrEqual(2 * minute);
    expect(took).toBeLessThanOrEqual(3 * minute);
    expect(device.statuses).toEqual([{ unconfirmedChanges: true, relayUnreachable: null }]);

    await advance(5 * minute);
    expect(device.errors.length).toBe(1);

    scripted.mood = "behaving";
    await until(() => device.statuses.length === 2, minute);
    expect(device.statuses).toEqual([
      { unconfirmedChanges: true, relayUnreachable: null },
      { unconfirmedChanges: false, relayUnreachable: null },
    ]);
    expect(storedAt(scripted.core, owner)).toBe(1);
    expect(device.errors.length).toBe(1);
  }, 60_000);
});

describe("a relay that sends messages over the size limit", () => {
  const megabyte = 1_000_000;
  test.each([
    { sends: "two single changes, of 1.2 and 2 MB", frames: [[1.2 * megabyte], [2 * megabyte]] },
    // As seen: the second, one change of 37.7 MB, went unreported behind the first.
    { sends: "a frame of 40 changes of 100 kB, then one single change of 37.7 MB", frames: [Array.from({ length: 40 }, () => megabyte / 10), [37.7 * megabyte]] },
  ])("$sends: each is refused unread and reported, and the next valid message is applied", async ({ frames }) => {
    const owner = createAppOwner(createOwnerSecret(randomBytes));
    const core = createRelayCore();
    const now = Date.now();
    let stamped = 0;
    const sealed = (title: string) => {
      const timestamp = { millis: (now - minute + stamped++) as Millis, counter: 0 as Counter, nodeId: "00000000000000de" as NodeId };
      return { timestamp, change: encryptChange(crypto, { timestamp, change: recipe(title) }, owner.encryptionKey) };
    };
    const broadcast = (...changes: ReadonlyArray<ReturnType<typeof sealed>>) => {
      const builder = createProtocolMessageBuilder(owner.id, { messageType: MessageType.Broadcast, totalMaxSize: 100 * maxReceivedMessageSize });
      for (const change of changes) builder.addMessage(change);
      return builder.unwrap();
    };
    // Authentic changes, only far too large for one message (a base64 text of random bytes, as a picture is).
    const noise = (length: number) => Buffer.from(randomBytes.create(Math.floor((length * 3) / 4))).toString("base64");
    const huge = frames.map((sizes) => broadcast(...sizes.map((size) => sealed(noise(size)))));
    const valid = broadcast(sealed("Small and valid"));
    const scripted: ScriptedRelay = {
      mood: "behaving",
      core,
      handle: (bytes, from) => {
        core.handle(bytes, from);
        const message = decodeProtocolMessage(bytes);
        if (!("subscriptionFlag" in message) || message.subscriptionFlag !== SubscriptionFlag.Subscribe) return;
        for (const message of [...huge, valid]) from.send(message);
      },
      disconnect: (peer) => core.disconnect(peer),
    };
    const { device, advance } = await setUp(scripted, owner);
    await advance(second);
    expect(device.rows().map((row) => row["title"])).toEqual(["Small and valid"]);
    expect(device.errors).toMatchObject(
      huge.map((message) => ({ type: "ProtocolInvalidDataError", length: message.length, error: { message: oversizedMessage } })),
    );
    expect(huge.at(-1)!.length).toBeGreaterThan(frames.at(-1)![0]!);
  }, 120_000);
});
