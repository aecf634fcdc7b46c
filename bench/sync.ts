/**
 * Sync figures: round trips and bytes to reconcile two sets of 100,000
 * change timestamps, and the time of an initial sync of 10,000 changes
 * from the test relay into an empty device over loopback.
 * Run: npx tsx bench/sync.ts
 */
import { idToIdBytes } from "../web/store/types/id";
import { createRandomBytes } from "../web/store/types/random";
import { createAppOwner, createOwnerSecret } from "../web/store/sync/ownerKeys";
import {
  createMemoryClient,
  fakeChange,
  randomTimestamps,
  runExchange,
  seededRandom,
  type ExchangeFigures,
} from "../tests/relay/MemoryExchange";
import { createRelayCore } from "../tests/relay/RelayCore";
import { createTestDevice, waitFor } from "../tests/relay/TestDevice";
import { startTestRelay } from "../tests/relay/TestRelay";
import { encryptedRecipeChanges } from "./encryptedRecipeChanges";

const randomBytes = createRandomBytes();
const owner = createAppOwner(createOwnerSecret(randomBytes));
const ownerBytes = idToIdBytes(owner.id);

/**
 * Reconciles a client lacking `relayOnly` timestamps of a shared set against
 * a relay lacking `clientOnly` others, the differences spread at random.
 */
const reconcile = async (size: number, clientOnly: number, relayOnly: number): Promise<ExchangeFigures> => {
  const random = seededRandom(size + clientOnly + relayOnly);
  const all = randomTimestamps(size + clientOnly, random);
  const picked = new Set<number>();
  while (picked.size < clientOnly + relayOnly) picked.add(Math.floor(random() * all.length));
  const order = [...picked];
  const relayMissing = new Set(order.slice(0, clientOnly));
  const clientMissing = new Set(order.slice(clientOnly));
  const client = createMemoryClient();
  const relay = createRelayCore();
  client.memory.insert(ownerBytes, all.filter((_, i) => !clientMissing.has(i)).map((t) => fakeChange(t)));
  relay.storage.insert(ownerBytes, all.filter((_, i) => !relayMissing.has(i)).map((t) => fakeChange(t)));
  const figures = await runExchange(client, relay, owner.id, owner.writeKey);
  if (client.getSize(ownerBytes) !== all.length || relay.storage.getSize(ownerBytes) !== all.length) {
    throw new Error("sets differ after the exchange");
  }
  return figures;
};

const row = (label: string, figures: ExchangeFigures) =>
  console.log(
    `${label.padEnd(50)} round trips ${String(figures.roundTrips).padStart(3)}   messages ${String(figures.messages).padStart(3)}   bytes ${String(figures.bytes).padStart(8)}   largest message ${String(figures.largestMessage).padStart(7)}   largest ranges ${String(figures.largestRanges).padStart(6)}`,
  );

const initialSync = async (count: number): Promise<number> => {
  const relay = await startTestRelay();
  relay.core.storage.insert(ownerBytes, encryptedRecipeChanges(randomBytes, owner, count));
  const started = performance.now();
  const device = await createTestDevice(owner, relay.url);
  await waitFor(() => device.historySize() >= count * 6, 120_000, "the initial sync");
  const elapsed = performance.now() - started;
  if (device.rows().length !== count || device.errors.length > 0) throw new Error("initial sync incomplete");
  await device.stop();
  await relay.stop();
  return elapsed;
};

row("100,000 timestamps, one missing on the client", await reconcile(100_000, 0, 1));
row("100,000 timestamps, one missing on the relay", await reconcile(100_000, 1, 0));
row("100,000 timestamps, 1% missing on the client", await reconcile(100_000, 0, 1000));
row("100,000 timestamps, 1% differ, half on each side", await reconcile(100_000, 500, 500));
const millis = await initialSync(10_000);
console.log(`initial sync of 10,000 changes of 5 columns into an empty device: ${(millis / 1000).toFixed(2)} s`);
