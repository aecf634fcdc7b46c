/**
 * Sync with a relay that goes silent or never converges, on a fake clock:
 * rows written during the silence still reach it on the same socket, a dead
 * connection is given up, a reconciliation that gets nowhere stops, and a
 * change from the future is fetched once the clock allows it.
 */
import { afterEach, describe, expect, test } from "vitest";
import type { DbChange } from "../../web/store/types/dbChange";
import { createId, idToIdBytes } from "../../web/store/types/id";
import { createRandomBytes } from "../../web/store/types/random";
import { encryptChange } from "../../web/store/sync/changeEncryption";
import { createAppOwner, createOwnerSecret, type AppOwner } from "../../web/store/sync/ownerKeys";
import { decodeProtocolMessage } from "../../web/store/sync/protocolMessage";
import { createProtocolMessageBuilder } from "../../web/store/sync/protocolMessageBuilder";
import {
  InfiniteUpperBound,
  MessageType,
  ProtocolErrorCode,
  RangeType,
  SubscriptionFlag,
} from "../../web/store/sync/protocolTypes";
import { createSymmetricCrypto } from "../../web/store/sync/symmetricCrypto";
import { probeQuietRounds, relayWatchLimits } from "../../web/store/sync/relayWatch";
import { maxReportsOfOneType } from "../../web/store/sync/syncEngine";
import { timestampToBytes, type Counter, type Millis, type NodeId } from "../../web/store/timestamps/timestamp";
import { createFakeClock, createMemoryLink, type FakeClock, type MemoryLink, type RelayHandler } from "../relay/MemoryLink";
import { neverConvergingAnswer } from "../relay/NeverConverging";
import { createRelayCore, type RelayCore } from "../relay/RelayCore";
import { createTestDevice, type TestDevice } from "../relay/TestDevice";

const randomBytes = createRandomBytes();
const crypto = createSymmetricCrypto(randomBytes);
const newOwner = () => createAppOwner(createOwnerSecret(randomBytes));
const minute = 60_000;

const recipe = (title: string): DbChange =>
  ({ table: "recipes", id: createId(randomBytes), values: { title }, isInsert: true, isDelete: null }) as DbChange;

let cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.reverse()) await step();
  cleanup = [];
});

interface Setup {
  readonly owner: AppOwner;
  readonly link: MemoryLink;
  readonly clock: FakeClock;
  readonly device: TestDevice;
  /** Moves the fake clock on while the messages it sets off are exchanged. */
  readonly advance: (millis: number) => Promise<void>;
}

const setUp = async (relay: RelayHandler, owner = newOwner(), reachable = true): Promise<Setup> => {
  const link = createMemoryLink(relay);
  link.setReachable(reachable);
  const clock = createFakeClock(Date.now());
  const device = await createTestDevice(owner, "memory://relay", {
    createWebSocket: link.createWebSocket,
    yieldToPage: link.yieldToPage,
    time: { now: clock.now },
    timers: clock.timers,
  });
  cleanup.push(() => device.stop());
  await link.idle();
  return { owner, link, clock, device, advance: (millis) => clock.advance(millis, link.idle) };
};

const sizeAt = (core: RelayCore, owner: AppOwner) => core.storage.getSize(idToIdBytes(owner.id));

describe("a relay that stops answering", () => {
  test(`rows written during 30 s of silence reach it on the same socket within ${relayWatchLimits.probeInterval / 1000} s of it answering again`, async () => {
    const core = createRelayCore();
    const { owner, link, device, clock, advance } = await setUp(core);
    expect(core.subscriberCount(owner.id)).toBe(1);

    link.silent = true;
    for (const title of ["Soup", "Bread", "Butter"]) {
      expect(device.mutate([recipe(title)]).ok).toBe(true);
      await advance(10_000);
    }
    expect(sizeAt(core, owner)).toBe(0);

    link.silent = false;
    const answeringAgain = clock.now();
    while ((sizeAt(core, owner) ?? 0) < 3 && clock.now() - answeringAgain < 2 * minute) await advance(1000);
    expect(sizeAt(core, owner)).toBe(3);
    expect(clock.now() - answeringAgain).toBeLessThanOrEqual(relayWatchLimits.probeInterval);
    expect(link.connections()).toBe(1);
    expect(device.errors).toEqual([]);

    // Once the relay has shown it holds them, the probing stops.
    await advance(30_000);
    const sent = link.sent.length;
    await advance(5 * minute);
    expect(link.sent.length).toBe(sent);
  });

  test(`a connection without any answer for ${relayWatchLimits.silenceLimit / 1000} s is given up, and the rows arrive over the next`, async () => {
    const core = createRelayCore();
    const { owner, link, device, advance } = await setUp(core);
    link.silent = true;
    device.mutate([recipe("Half-open")]);
    await advance(relayWatchLimits.probeInterval + relayWatchLimits.silenceLimit - 1000);
    expect(link.reconnects()).toBe(0);
    await advance(1000);
    expect(link.reconnects()).toBe(1);
    expect(sizeAt(core, owner)).toBe(1);
    expect(link.connections()).toBe(2);
  });

  test("a relay that refuses the changes with an error code is not probed again", async () => {
    const core = createRelayCore();
    const { link, device, advance } = await setUp(core);
    core.failWith = ProtocolErrorCode.QuotaError;
    const sent = link.sent.length;
    device.mutate([recipe("Over quota")]);
    await advance(10 * minute);
    // The changes only: their answer is the error.
    expect(link.sent.length - sent).toBe(1);
    expect(device.errors.map((e) => e.type)).toEqual(["ProtocolQuotaError"]);
  });

  test("a device that writes nothing sends nothing while the relay is quiet", async () => {
    const { link, advance } = await setUp(createRelayCore());
    const sent = link.sent.length;
    await advance(10 * minute);
    expect(link.sent.length).toBe(sent);
    expect(link.reconnects()).toBe(0);
  });
});

/** The test relay, or one that takes the socket and swallows every write. */
const keepingOrSwallowing = (swallows: boolean): RelayHandler => {
  const core = createRelayCore();
  return {
    handle: (bytes, from) => {
      if (swallows && decodeProtocolMessage(bytes).messages.length > 0) return;
      core.handle(bytes, from);
    },
    disconnect: (peer) => core.disconnect(peer),
  };
};

/** A stretch of time, in seconds from the write, in which the relay cannot be reached; `from: "start"` is the device's start. */
interface Outage {
  readonly from: number | "start";
  readonly to: number | null;
}

/** What the device said of its waiting changes, in seconds from the write: "unconfirmed", "unreachable since -1", "clear". */
type Said = readonly [number, string];

describe("local changes waiting for the relay: reported after 2 minutes, why, and cleared once it confirms them", () => {
  test.each([
    { relay: "closes the connection every 90 s and swallows every write", swallows: true, outages: [], dropsEvery: 90, said: [[120, "unconfirmed"]] },
    { relay: "closes the connection every 90 s and keeps every write", swallows: false, outages: [], dropsEvery: 90, said: [] },
    // Of the time out of reach, a reconnection's longest pause (45 s) counts toward the 2 minutes; the rest does not.
    { relay: "is out of reach for 44 s from 1 s after the write, then swallows it", swallows: true, outages: [{ from: 1, to: 45 }], said: [[120, "unconfirmed"]] },
    { relay: "is out of reach for 46 s from 1 s after the write, then swallows it", swallows: true, outages: [{ from: 1, to: 47 }], said: [[121, "unconfirmed"]] },
    { relay: "is out of reach for 60 s from 1 s after the write, then swallows it", swallows: true, outages: [{ from: 1, to: 61 }], said: [[135, "unconfirmed"]] },
    // Counted from the write, not from the close: 60 s of waiting, 15 s past the pause.
    { relay: "is out of reach from 5 minutes before the write to 60 s after it, then swallows it", swallows: true, outages: [{ from: -300, to: 60 }], said: [[135, "unconfirmed"]] },
    // Out of reach while the change waits 2 minutes: said so, with since when, until the relay confirms it.
    {
      relay: "is out of reach for 10 minutes from 1 s before the write, then keeps it",
      swallows: false,
      outages: [{ from: -1, to: 600 }],
      said: [[120, "unreachable since -1"], [610, "clear"]],
    },
    {
      relay: "is out of reach for 10 minutes from 1 s before the write, then swallows it",
      swallows: true,
      outages: [{ from: -1, to: 600 }],
      // Back at 600 s: its 2 minutes run from then, less the 45 s pause.
      said: [[120, "unreachable since -1"], [675, "unconfirmed"]],
    },
    {
      relay: "is out of reach from 5 minutes before the write to 3 minutes after it, then keeps it",
      swallows: false,
      outages: [{ from: -300, to: 180 }],
      said: [[120, "unreachable since -300"], [190, "clear"]],
    },
    { relay: "is out of reach from 10 s before the write to 119 s after it, then keeps it", swallows: false, outages: [{ from: -10, to: 119 }], said: [] },
    { relay: "never answered from the device's start, 10 s before the write", swallows: false, outages: [{ from: "start", to: null }], lead: 10, said: [[120, "unreachable since -10"]] },
  ] satisfies ReadonlyArray<{ relay: string; swallows: boolean; outages: ReadonlyArray<Outage>; dropsEvery?: number; lead?: number; said: ReadonlyArray<Said> }>)(
    "a relay that $relay",
    async ({ swallows, outages, said, ...rest }) => {
      const dropsEvery = "dropsEvery" in rest ? rest.dropsEvery : null;
      const fromStart = outages.some((outage) => outage.from === "start");
      // Seconds from the device's start to the write: enough for every outage to begin after the start.
      const lead = "lead" in rest && rest.lead !== undefined ? rest.lead : 1 + Math.max(0, ...outages.map((o) => (o.from === "start" ? 0 : -o.from)));
      const { link, device, clock, advance } = await setUp(keepingOrSwallowing(swallows), newOwner(), !fromStart);
      const written = clock.now() + lead * 1000;
      // Long enough to see that nothing more is said: 2 minutes past the last report, 5 minutes at least.
      const horizon = Math.max(300, ...said.map(([at]) => at + 120));
      const events: Array<readonly [number, () => void]> = [[0, () => void device.mutate([recipe("Waiting")])]];
      for (const { from, to } of outages) {
        if (from !== "start") events.push([from, () => link.setReachable(false)]);
        if (to !== null) events.push([to, () => link.setReachable(true)]);
      }
      for (let at = dropsEvery ?? horizon; at < horizon; at += dropsEvery ?? horizon) events.push([at, () => link.dropAll()]);
      for (const [at, act] of events.sort(([a], [b]) => a - b)) {
        await advance(written + at * 1000 - clock.now());
        act();
      }
      await advance(written + horizon * 1000 - clock.now());

      const seconds = (at: number) => (at - written) / 1000;
      const described = device.statuses.map((status, i): Said => [
        seconds(device.statusTimes[i]!),
        status.relayUnreachable ? `unreachable since ${seconds(status.relayUnreachable.since)}` : status.unconfirmedChanges ? "unconfirmed" : "clear",
      ]);
      expect(described).toEqual(said);
      // Each report once, also in the log.
      const reported = said.flatMap(([, what]) => (what === "unconfirmed" ? ["RelayUnconfirmedError"] : what === "clear" ? [] : ["RelayUnreachableError"]));
      expect(device.errors.map((e) => e.type)).toEqual(reported);
    },
  );
});

describe("an exchange that began before a write", () => {
  const early = (millis: number) => ({ millis: millis as Millis, counter: 0 as Counter, nodeId: "00000000000000ee" as NodeId });
  test.each([
    { ends: "ends in agreement", ranges: [{ type: RangeType.Skip, upperBound: InfiniteUpperBound }] as const },
    {
      // Past the local changes it says all agrees; before them it holds one more.
      ends: "shows it holds every local change and goes on over one it holds beyond them",
      ranges: [
        { type: RangeType.Timestamps, upperBound: early(2000), timestamps: [early(1000)] },
        { type: RangeType.Skip, upperBound: InfiniteUpperBound },
      ] as const,
    },
  ])("$ends without confirming the write: the relay that lost it is still reported", async ({ ranges }) => {
    const core = createRelayCore();
    let held: (() => void) | null = null;
    const relay: RelayHandler = {
      handle: (bytes, from) => {
        const message = decodeProtocolMessage(bytes);
        // Every write is lost.
        if (message.messages.length > 0) return;
        const isProbe = message.messageType === MessageType.Request && message.subscriptionFlag === SubscriptionFlag.None && !message.writeKey;
        if (isProbe && !held) {
          // Its answer comes late: after the next write, which it never saw.
          const answer = createProtocolMessageBuilder(message.ownerId, { messageType: MessageType.Response });
          for (const range of ranges) answer.addRange(range);
          held = () => from.send(answer.unwrap());
          return;
        }
        core.handle(bytes, from);
      },
      disconnect: (peer) => core.disconnect(peer),
    };
    const { link, device, clock, advance } = await setUp(relay);
    const written = clock.now();
    device.mutate([recipe("Before the probe")]);
    await advance(relayWatchLimits.probeInterval);
    expect(held).not.toBeNull();
    device.mutate([recipe("After the probe")]);
    held!();
    await link.idle();

    while (!device.statuses.some((status) => status.unconfirmedChanges) && clock.now() - written < 5 * minute) await advance(1000);
    expect(clock.now() - written).toBe(120_000);
    expect(device.errors.map((e) => e.type)).toEqual(["RelayUnconfirmedError"]);
  });
});

/** Answers every request with ranges by a fingerprint that matches nothing. */
const neverConverging = (): RelayHandler & { answered: number } => {
  const relay = {
    answered: 0,
    handle: (bytes: Uint8Array, from: { send: (bytes: Uint8Array) => void }) => {
      const answer = neverConvergingAnswer(bytes);
      if (!answer) return;
      relay.answered++;
      from.send(answer);
    },
  };
  return relay;
};

describe("a relay whose ranges never converge", () => {
  test(`an exchange stops after ${relayWatchLimits.quietRounds} rounds without progress and is reported once; probes get a few rounds each, full exchanges come back after growing waits`, async () => {
    const relay = neverConverging();
    const owner = newOwner();
    const { link, device, advance } = await setUp(relay, owner);
    for (let i = 0; i < 4; i++) device.mutate(Array.from({ length: 10 }, (_, j) => recipe(`Recipe ${i}.${j}`)));
    await advance(relayWatchLimits.probeInterval / 2);
    expect(device.errors).toEqual([{ type: "ReconciliationStalledError", ownerId: owner.id, rounds: relayWatchLimits.quietRounds }]);
    expect(relay.answered).toBeLessThanOrEqual(relayWatchLimits.quietRounds + 2);

    const perMinute: number[] = [];
    for (let m = 0; m < 10; m++) {
      const before = relay.answered;
      await advance(minute);
      perMinute.push(relay.answered - before);
    }
    // Six probes a minute while the local changes wait, each given up after its few rounds.
    const probing = (minute / relayWatchLimits.probeInterval) * probeQuietRounds(40);
    expect(Math.max(...perMinute)).toBeLessThanOrEqual(probing + relayWatchLimits.quietRounds);
    const fullTries = perMinute.flatMap((answered, m) => (answered > probing ? [m] : []));
    expect(fullTries.length).toBeGreaterThanOrEqual(3);
    const gaps = fullTries.slice(1).map((m, i) => m - fullTries[i]!);
    expect(gaps).toEqual([...gaps].sort((a, b) => a - b));
    expect(gaps.at(-1)!).toBeGreaterThan(gaps[0]!);
    // Once each: the stall on this connection, and the changes the relay never confirms.
    expect(device.errors.map((e) => e.type)).toEqual(["ReconciliationStalledError", "RelayUnconfirmedError"]);

    // A new connection starts afresh, and a stall there is reported again.
    link.dropAll();
    await link.idle();
    await advance(relayWatchLimits.probeInterval / 2);
    expect(device.errors.map((e) => e.type)).toEqual([
      "ReconciliationStalledError",
      "RelayUnconfirmedError",
      "ReconciliationStalledError",
    ]);
  }, 60_000);
});

describe("a change from the future", () => {
  test("is fetched on the same connection once the clock allows it", async () => {
    const core = createRelayCore();
    const owner = newOwner();
    const start = Date.now();
    const stamp = (millis: number) => ({ millis: millis as Millis, counter: 0 as Counter, nodeId: "00000000000000ee" as NodeId });
    const changes = [...Array.from({ length: 20 }, (_, i) => stamp(start - minute + i)), stamp(start + 10 * minute)].map(
      (timestamp, i) => ({
        timestamp: timestampToBytes(timestamp),
        change: encryptChange(crypto, { timestamp, change: recipe(`Recipe ${i}`) }, owner.encryptionKey),
      }),
    );
    core.storage.insert(idToIdBytes(owner.id), changes);

    const { link, device, advance } = await setUp(core, owner);
    expect(device.rows().length).toBe(20);
    expect(device.errors.map((e) => e.type)).toEqual(["TimestampDriftError"]);
    await advance(5 * minute - 1000);
    expect(device.rows().length).toBe(20);
    await advance(5 * minute + 2000);
    expect(device.rows().length).toBe(21);
    expect(link.connections()).toBe(1);
    expect(device.errors.length).toBe(1);
  });
});

describe("error reports", () => {
  test.each([
    { flood: "one bad message 1000 times", reports: 1, bad: () => Uint8Array.from([1, ...new Uint8Array(16), 1, 0, 0xff, 0xff]) },
    {
      flood: "1000 messages that each fail differently",
      reports: maxReportsOfOneType,
      // Every message names a different unknown error code, which leaves nothing of it to read.
      bad: (i: number, owner: Uint8Array) => Uint8Array.from([1, ...owner, 1, 5 + (i % 251)]),
    },
  ])("$flood: at most $reports reports per connection, again after reconnecting", async ({ reports, bad }) => {
    const peers: Array<{ send: (bytes: Uint8Array) => void }> = [];
    const core = createRelayCore();
    const relay: RelayHandler = {
      handle: (bytes, from) => {
        peers.push(from);
        core.handle(bytes, from);
      },
    };
    const { device, link, owner } = await setUp(relay);
    const flood = () => {
      for (let i = 0; i < 1000; i++) peers.at(-1)!.send(bad(i, idToIdBytes(owner.id)));
    };
    flood();
    await link.idle();
    expect(device.errors.length).toBe(reports);
    expect(new Set(device.errors.map((e) => e.type))).toEqual(new Set(["ProtocolInvalidDataError"]));
    link.dropAll();
    await link.idle();
    flood();
    await link.idle();
    expect(device.errors.length).toBe(2 * reports);
  });
});
