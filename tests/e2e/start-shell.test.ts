// The README's start command, a second time with nothing changed: it reaches the window
// without building and without the network.
import { spawn } from "node:child_process";
import { readFileSync, statSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ROOT, findWindow, startDisplay, type Display } from "./host/harness";

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(async () => {
  await display?.stop();
});

// The start and the window it opens wait their turn on a busy machine: the window is
// waited for as long as the test may run, less the time its failure needs to say why.
const testTimeout = 300_000;
const windowTimeout = testTimeout - 30_000;

test("a start with nothing changed skips the build and needs no network", async () => {
  const built = path.join(ROOT, "build/.morvel-built");
  const page = path.join(ROOT, "dist/web/index.html");
  const before = { built: statSync(built).mtimeMs, page: statSync(page).mtimeMs };
  // With the lock file changed since the last install, the start would reinstall without a
  // network and leave this checkout's modules half gone: that is no "nothing changed".
  const stamp = path.join(ROOT, "node_modules/.morvel-lock-stamp");
  expect(readFileSync(stamp, "utf8"), "node modules older than package-lock.json: run scripts/setup.sh").toBe(
    readFileSync(path.join(ROOT, "package-lock.json"), "utf8"),
  );

  // A network namespace of its own has no route anywhere: a start that tried the network would fail.
  const env = { ...display.env };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  const start = spawn("unshare", ["--net", "bash", "scripts/start.sh"], { cwd: ROOT, env, stdio: ["ignore", "pipe", "pipe"], detached: true });
  let said = "";
  start.stdout!.on("data", (d: Buffer) => (said += d.toString()));
  start.stderr!.on("data", (d: Buffer) => (said += d.toString()));
  try {
    await findWindow(display, undefined, windowTimeout).catch((error: unknown) => {
      throw new Error(`no window (${String(error)}); the start ${start.exitCode === null ? "still runs" : `ended with ${start.exitCode}`} and said: ${JSON.stringify(said)}`);
    });
    expect({ built: statSync(built).mtimeMs, page: statSync(page).mtimeMs }).toEqual(before);
    // Nothing alarming on the way: no build output, no warning, no npm notice.
    expect(said).toBe("");
  } finally {
    if (start.pid !== undefined && start.exitCode === null) process.kill(-start.pid, "SIGTERM");
  }
}, testTimeout);
