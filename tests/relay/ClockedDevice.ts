/**
 * A test device on a fake clock, joined to the test relay over a real
 * WebSocket whose messages are counted, so that moving the clock on can wait
 * until every message it sets off has been handled.
 */
import type { AppOwner } from "../../web/store/sync/ownerKeys";
import { countedSockets, settled, type CountedSockets } from "./CountedSockets";
import { createFakeClock, type FakeClock, type RelayHandler } from "./MemoryLink";
import { createTestDevice, waitFor, type TestDevice } from "./TestDevice";
import { startTestRelay, type TestRelay } from "./TestRelay";

export interface ClockedDevice<Core extends RelayHandler> {
  readonly owner: AppOwner;
  readonly relay: TestRelay<Core>;
  readonly sockets: CountedSockets;
  readonly clock: FakeClock;
  readonly device: TestDevice;
  /** Moves the fake clock on while the messages it sets off are exchanged. */
  readonly advance: (millis: number) => Promise<void>;
}

export interface ClockedDeviceOptions<Core extends RelayHandler> {
  /** Takes the steps that stop the relay and the device, to be run in reverse order. */
  readonly cleanup: Array<() => Promise<void>>;
  /** The fake clock's first reading; now by default. */
  readonly start?: number;
  /** Whether the device has joined the relay; by default, once it is connected. */
  readonly joined?: (relay: TestRelay<Core>) => boolean;
  /** The most rejected timestamps the device remembers per owner; the store's bound unless given. */
  readonly maxRejectedTimestamps?: number;
}

/** Starts the test relay on `core` and a device of `owner` on it, and waits until their first exchange has settled. */
export const startClockedDevice = async <Core extends RelayHandler>(
  core: Core,
  owner: AppOwner,
  {
    cleanup,
    start = Date.now(),
    joined = (relay) => relay.connectionCount() === 1,
    maxRejectedTimestamps,
  }: ClockedDeviceOptions<Core>,
): Promise<ClockedDevice<Core>> => {
  const relay = await startTestRelay(core);
  cleanup.push(() => relay.stop());
  const sockets = countedSockets();
  const clock = createFakeClock(start);
  const device = await createTestDevice(owner, relay.url, {
    createWebSocket: sockets.createWebSocket,
    yieldToPage: sockets.yieldToPage,
    time: { now: clock.now },
    timers: clock.timers,
    ...(maxRejectedTimestamps !== undefined ? { maxRejectedTimestamps } : {}),
  });
  cleanup.push(() => device.stop());
  await waitFor(() => joined(relay), 10_000, "the device to join the relay");
  await settled(relay, sockets);
  return { owner, relay, sockets, clock, device, advance: (millis) => clock.advance(millis, () => settled(relay, sockets)) };
};
