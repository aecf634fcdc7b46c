import { afterEach, describe, expect, test } from "vitest";
import type { DbChange } from "../../web/store/types/dbChange";
import { createId, idToIdBytes } from "../../web/store/types/id";
import { createRandomBytes } from "../../web/store/types/random";
import { err } from "../../web/store/types/result";
import { createAppOwner, createOwnerSecret, type AppOwner } from "../../web/store/sync/ownerKeys";
import { createTestDevice, waitFor, type TestDevice } from "../relay/TestDevice";
import { startTestRelay, type TestRelay } from "../relay/TestRelay";

const randomBytes = createRandomBytes();
const newOwner = () => createAppOwner(createOwnerSecret(randomBytes));

const recipe = (title: string): DbChange =>
  ({ table: "recipes", id: createId(randomBytes), values: { title }, isInsert: true, isDelete: null }) as DbChange;

const sizeAtRelay = (relay: TestRelay, owner: AppOwner) => relay.core.storage.getSize(idToIdBytes(owner.id));

let cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.reverse()) await step();
  cleanup = [];
});

const setUp = async (count: number) => {
  const relay = await startTestRelay();
  const owner = newOwner();
  const devices: TestDevice[] = [];
  for (let i = 0; i < count; i++) devices.push(await createTestDevice(owner, relay.url));
  cleanup.push(() => relay.stop());
  for (const device of devices) cleanup.push(() => device.stop());
  await waitFor(() => relay.core.subscriberCount(owner.id) === count, 5000, "subscriptions");
  return { relay, owner, devices };
};

describe("sync engine over a WebSocket", () => {
  test("a write on A reaches B by broadcast and B sends nothing back", async () => {
    const { relay, devices } = await setUp(2);
    const [a, b] = devices as [TestDevice, TestDevice];
    const before = relay.traffic.received;
    expect(a.mutate([recipe("Soup")]).ok).toBe(true);
    await waitFor(() => b.rows().length === 1, 5000, "B's row");
    expect(b.rows()[0]).toMatchObject({ title: "Soup" });
    expect(b.received.count).toBe(1);
    await new Promise((resolve) => setTimeout(resolve, 200));
    // Only A's changes request reached the relay.
    expect(relay.traffic.received - before).toBe(1);
    expect([...a.errors, ...b.errors]).toEqual([]);
  });

  test("a write made while the relay is down is reconciled after it returns", async () => {
    const { relay, owner, devices } = await setUp(2);
    const [a, b] = devices as [TestDevice, TestDevice];
    await relay.stop();
    expect(a.mutate([recipe("Bread"), recipe("Butter")]).ok).toBe(true);
    expect(a.rows().length).toBe(2);
    await relay.restart();
    await waitFor(() => sizeAtRelay(relay, owner) === 2, 15_000, "the relay to receive A's changes");
    await waitFor(() => b.rows().length === 2, 15_000, "B's rows");
    expect([...a.errors, ...b.errors]).toEqual([]);
  });

  test("two devices that wrote hundreds of changes each while the relay was down end equal", async () => {
    const { relay, owner, devices } = await setUp(2);
    const [a, b] = devices as [TestDevice, TestDevice];
    await relay.stop();
    for (const [name, device] of [["A", a], ["B", b]] as const) {
      for (let i = 0; i < 4; i++) device.mutate(Array.from({ length: 100 }, (_, j) => recipe(`${name} ${i}.${j}`)));
    }
    await relay.restart();
    await waitFor(() => a.rows().length === 800 && b.rows().length === 800, 20_000, "both devices");
    expect(sizeAtRelay(relay, owner)).toBe(800);
    expect(a.rows()).toEqual(b.rows());
    expect([...a.errors, ...b.errors]).toEqual([]);
  });

  test("a device that joins later receives everything by reconciliation", async () => {
    const { relay, owner, devices } = await setUp(1);
    const [a] = devices as [TestDevice];
    for (let i = 0; i < 5; i++) a.mutate(Array.from({ length: 20 }, (_, j) => recipe(`Recipe ${i}.${j}`)));
    await waitFor(() => sizeAtRelay(relay, owner) === 100, 5000, "the relay");
    const late = await createTestDevice(owner, relay.url);
    cleanup.push(() => late.stop());
    await waitFor(() => late.rows().length === 100, 10_000, "the late device");
    expect(late.errors).toEqual([]);
  });

  test("a wrong write key gives its error and stores nothing", async () => {
    const { relay, owner, devices } = await setUp(1);
    devices[0]!.mutate([recipe("First")]);
    await waitFor(() => sizeAtRelay(relay, owner) === 1, 5000, "the first write");
    const impostor = await createTestDevice({ ...owner, writeKey: randomBytes.create(16) as AppOwner["writeKey"] }, relay.url);
    cleanup.push(() => impostor.stop());
    await waitFor(() => impostor.rows().length === 1, 5000, "the impostor's read");
    impostor.mutate([recipe("Forged")]);
    await waitFor(() => impostor.errors.length > 0, 5000, "the error");
    expect(impostor.errors).toContainEqual({ type: "ProtocolWriteKeyError", ownerId: owner.id });
    expect(sizeAtRelay(relay, owner)).toBe(1);
  });

  test("a mutation whose transaction fails sends nothing", async () => {
    const { relay, owner, devices } = await setUp(1);
    const [a] = devices as [TestDevice];
    const failed = a.sqlite.transaction(() => {
      const applied = a.sync.applyChanges([recipe("Never committed")]);
      return applied.ok ? err({ type: "LaterStepFailed" }) : applied;
    });
    expect(failed.ok).toBe(false);
    a.sync.onRollback();
    a.sync.onCommit();
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(a.rows()).toEqual([]);
    expect(sizeAtRelay(relay, owner)).toBe(0);
    // The next committed mutation sends only its own change.
    a.mutate([recipe("Committed")]);
    await waitFor(() => sizeAtRelay(relay, owner) === 1, 5000, "the committed change");
  });

  test("text frames are ignored", async () => {
    const { relay, devices } = await setUp(2);
    const [a, b] = devices as [TestDevice, TestDevice];
    relay.sendText("hello");
    a.mutate([recipe("After text")]);
    await waitFor(() => b.rows().length === 1, 5000, "B's row");
    expect([...a.errors, ...b.errors]).toEqual([]);
  });
});
