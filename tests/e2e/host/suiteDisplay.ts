// A test file's display with a session bus of its own on it (as a desktop session has),
// started before the file's tests and stopped after them.
import { afterAll, beforeAll } from "vitest";
import { startDisplay, startSessionBus, type Display, type SessionBus } from "./harness";

export interface DisplayWithBus {
  readonly display: Display;
  readonly bus: SessionBus;
  /** The display with the bus as its session bus. */
  readonly onBus: Display;
}

/** Starts them before the file's tests and hands them to `take`; stops both after the tests. */
export function displayWithBus(options: { windowManager?: boolean }, take: (made: DisplayWithBus) => void) {
  let display: Display | undefined;
  let bus: SessionBus | undefined;
  beforeAll(async () => {
    display = await startDisplay(options);
    bus = await startSessionBus(display);
    take({ display, bus, onBus: bus.display });
  });
  afterAll(async () => {
    await bus?.stop();
    await display?.stop();
  });
}
