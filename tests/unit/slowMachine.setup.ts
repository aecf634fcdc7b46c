// vi.waitFor and vi.waitUntil give up after 1 s unless told otherwise, which a busy 2-core
// machine overruns (the memory store alone can take longer to open). A wait returns as soon as
// its condition holds, so a generous default costs nothing when all is well.
import { vi } from "vitest";

const budget = { timeout: 45_000, interval: 20 };
const { waitFor, waitUntil } = vi;
vi.waitFor = ((callback, options) => waitFor(callback, options ?? budget)) as typeof vi.waitFor;
vi.waitUntil = ((callback, options) => waitUntil(callback, options ?? budget)) as typeof vi.waitUntil;
