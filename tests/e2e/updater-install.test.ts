// The real program under Xvfb updates itself: an older build checks the manifest on a
// local server, downloads and installs a newer build signed with the release key,
// restarts, and the process that comes up is the newer build.
import { chmodSync, copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { findWindow, launch, scriptFile, shot as windowShot, sleep, startDisplay, until, xdotool, type Display } from "./host/harness";
import { screenshotsWanted } from "./screenshots";
import { PLATFORM, buildProgram, makeReleaseKey, startUpdateServer, type ReleaseKey, type UpdateServer } from "./updater/release";

// Runs in the page of every start: check, report, and only the older build installs.
const PAGE_SCRIPT = `
(async () => {
  const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
  try {
    const update = await __MORVEL__.invoke("plugin:updater|check");
    await emit("updater-test://checked", update && { currentVersion: update.currentVersion, version: update.version, body: update.body });
    if (!update || update.currentVersion !== "0.2.0") return;
    const events = [];
    const onEvent = new __MORVEL__.Channel((message) => events.push(message));
    await __MORVEL__.invoke("plugin:updater|download_and_install", { onEvent, rid: update.rid });
    await emit("updater-test://installed", events);
    await __MORVEL__.invoke("plugin:process|restart");
  } catch (error) {
    await emit("updater-test://failed", String(error));
  }
})();
`;

// Runs in the page of every start: reports the update banner of the application's page,
// watches for the download, and presses "Update" only when 0.3.0 is offered.
const BANNER_SCRIPT = `
(async () => {
  const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  let banner;
  while (!(banner = document.querySelector('[data-slot="update-banner"]'))) await pause(100);
  const offer = banner.querySelector("p").textContent;
  await emit("updater-test://banner", offer);
  if (!offer.includes("Version 0.3.0 is available")) return;
  const seen = new Set();
  new MutationObserver(() => {
    const text = document.querySelector('[data-slot="update-banner"]')?.textContent ?? "";
    for (const state of ["Downloading update...", "Update ready"]) if (text.includes(state) && !seen.has(state)) {
      seen.add(state);
      void emit("updater-test://banner-state", state);
    }
  }).observe(document.body, { subtree: true, childList: true, characterData: true });
  // Time for the test's screenshot of the offer.
  if (${screenshotsWanted()}) await pause(8000);
  [...banner.querySelectorAll("button")].find((button) => button.textContent === "Update").click();
})();
`;

interface ProgressMessage {
  event: string;
  data?: { contentLength?: number; chunkLength?: number };
}

let scratch: string;
let key: ReleaseKey;
let server: UpdateServer;
let display: Display;
let older: string;
let newer: string;

beforeAll(async () => {
  scratch = mkdtempSync(path.join(os.tmpdir(), "morvel-update-"));
  key = await makeReleaseKey(scratch);
  server = await startUpdateServer();
  const endpoint = server.url("/manifest.json");
  older = path.join(scratch, "older");
  newer = path.join(scratch, "newer");
  await buildProgram({ endpoint, pubkey: key.pubkey, destination: older });
  await buildProgram({ version: "0.3.0", endpoint, pubkey: key.pubkey, destination: newer });
  display = await startDisplay({ windowManager: true });
}, 20 * 60_000);

afterAll(async () => {
  await display?.stop();
  await server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

function manifest(version: string, url: string, signature: string): string {
  return JSON.stringify({
    version,
    notes: `Notes for ${version}`,
    date: "2026-12-01T12:00:00Z",
    platforms: { [PLATFORM]: { url, signature } },
  });
}

const shot = (window: string, name: string) =>
  windowShot(display, window, `updater-banner-${name}.png`, { pointer: [[600, 400], [620, 420]], settle: 700 });

// The pid of the program behind the window, so the restarted process (which is not
// our child) can be ended too.
async function windowPid(display: Display): Promise<number> {
  const id = await findWindow(display);
  return Number((await xdotool(display, "getwindowpid", id)).trim());
}

async function endProcess(pid: number) {
  if (!pid || !existsSync(`/proc/${pid}`)) return;
  const id = await findWindow(display).catch(() => undefined);
  if (id) {
    await xdotool(display, "windowactivate", "--sync", id);
    await xdotool(display, "key", "--clearmodifiers", "ctrl+q");
  }
  for (let i = 0; i < 50 && existsSync(`/proc/${pid}`); i++) await sleep(100);
  if (existsSync(`/proc/${pid}`)) process.kill(pid, "SIGTERM");
}

describe("updating the installed program", () => {
  test("the older build installs the newer signed build, restarts, and the new process is version 0.3.0", async () => {
    const folder = mkdtempSync(path.join(scratch, "installed-"));
    const installed = path.join(folder, "morvel");
    copyFileSync(older, installed);
    chmodSync(installed, 0o755);

    const packageFile = path.join(scratch, "morvel-0.3.0");
    copyFileSync(newer, packageFile);
    const signature = await key.sign(packageFile, `version:0.3.0 platform:${PLATFORM}`);
    const packageBytes = readFileSync(packageFile);
    server.serve("/morvel-0.3.0", () => packageBytes);
    // Once the package has gone out, a later release is announced, so the restarted
    // program's own check tells which version it is.
    server.serve("/manifest.json", () =>
      server.requests("/morvel-0.3.0") === 0
        ? manifest("0.3.0", server.url("/morvel-0.3.0"), signature)
        : manifest("0.4.0", server.url("/morvel-0.4.0"), signature),
    );

    // The shell keeps the session bus up for the restarted process and reports the
    // first process's exit status.
    const script = scriptFile(display, PAGE_SCRIPT);
    const program = launch(display, "sh", ["-c", '"$0" "$@"; echo "exited $?"; exec sleep 600', installed, "--script", script]);
    const lines: string[] = [];
    createInterface({ input: program.child.stdout! }).on("line", (line) => lines.push(line));
    let restartedPid = 0;
    try {
      const checkedEvents = () => program.events.filter((e) => e.name === "updater-test://checked").map((e) => e.payload);
      const failed = () => program.events.find((e) => e.name === "updater-test://failed")?.payload;

      await until(async () => checkedEvents().length >= 1 || failed(), 30_000);
      expect(failed()).toBeUndefined();
      expect(checkedEvents()[0]).toEqual({ currentVersion: "0.2.0", version: "0.3.0", body: "Notes for 0.3.0" });

      const messages = (await program.waitForEvent("updater-test://installed", 60_000)) as ProgressMessage[];
      expect(messages[0]).toEqual({ event: "Started", data: { contentLength: packageBytes.length } });
      expect(messages.at(-1)).toEqual({ event: "Finished" });
      const progress = messages.slice(1, -1);
      expect(progress.length).toBeGreaterThan(0);
      expect(progress.every((m) => m.event === "Progress")).toBe(true);
      expect(progress.reduce((sum, m) => sum + (m.data?.chunkLength ?? 0), 0)).toBe(packageBytes.length);

      // The first process ends with 0; the installed file is now the newer build.
      await until(async () => lines.includes("exited 0") || lines.find((l) => l.startsWith("exited ")), 30_000);
      expect(lines.find((l) => l.startsWith("exited "))).toBe("exited 0");
      expect(readFileSync(installed).equals(packageBytes)).toBe(true);
      expect(readdirSync(folder)).toEqual(["morvel"]);

      // The restarted process checks again: it is 0.3.0, and is offered the next release.
      await until(async () => checkedEvents().length >= 2 || failed(), 30_000);
      expect(failed()).toBeUndefined();
      expect(checkedEvents()[1]).toEqual({ currentVersion: "0.3.0", version: "0.4.0", body: "Notes for 0.4.0" });
      restartedPid = await windowPid(display);
      expect(readFileSync(`/proc/${restartedPid}/cmdline`, "utf8").split("\0")[0]).toBe(installed);
    } finally {
      await endProcess(restartedPid);
      await program.stop();
    }
  });

  test("the page's banner offers the newer version, downloads it and the program restarts as that version", async () => {
    const folder = mkdtempSync(path.join(scratch, "installed-"));
    const installed = path.join(folder, "morvel");
    copyFileSync(older, installed);
    chmodSync(installed, 0o755);
    const packageFile = path.join(scratch, "morvel-0.3.0-banner");
    copyFileSync(newer, packageFile);
    const signature = await key.sign(packageFile, `version:0.3.0 platform:${PLATFORM}`);
    const packageBytes = readFileSync(packageFile);
    server.serve("/morvel-0.3.0-banner", () => packageBytes);
    server.serve("/manifest.json", () =>
      server.requests("/morvel-0.3.0-banner") === 0
        ? manifest("0.3.0", server.url("/morvel-0.3.0-banner"), signature)
        : manifest("0.4.0", server.url("/morvel-0.4.0"), signature),
    );

    const script = scriptFile(display, BANNER_SCRIPT);
    const program = launch(display, "sh", ["-c", '"$0" "$@"; exec sleep 600', installed, "--script", script]);
    let restartedPid = 0;
    const banners = () => program.events.filter((e) => e.name === "updater-test://banner").map((e) => e.payload);
    const states = () => program.events.filter((e) => e.name === "updater-test://banner-state").map((e) => e.payload);
    try {
      await until(async () => banners().length >= 1, 60_000);
      expect(banners()[0]).toBe("Version 0.3.0 is available");
      await shot(await findWindow(display), "offered");
      await until(async () => banners().length >= 2, 90_000);
      expect(states()).toContain("Downloading update...");
      // The restarted program is 0.3.0: it is offered the next release.
      expect(banners()[1]).toBe("Version 0.4.0 is available");
      restartedPid = await windowPid(display);
      expect(readFileSync(`/proc/${restartedPid}/cmdline`, "utf8").split("\0")[0]).toBe(installed);
      await shot(await findWindow(display), "restarted");
    } finally {
      await endProcess(restartedPid);
      await program.stop();
    }
  });

  test("a build signed with another key is refused and the installed program stays as it was", async () => {
    const folder = mkdtempSync(path.join(scratch, "installed-"));
    const installed = path.join(folder, "morvel");
    copyFileSync(older, installed);
    chmodSync(installed, 0o755);

    const otherKey = await makeReleaseKey(mkdtempSync(path.join(scratch, "other-key-")));
    const packageFile = path.join(scratch, "morvel-0.3.0-other");
    copyFileSync(newer, packageFile);
    const signature = await otherKey.sign(packageFile, `version:0.3.0 platform:${PLATFORM}`);
    const packageBytes = readFileSync(packageFile);
    server.serve("/morvel-0.3.0-other", () => packageBytes);
    server.serve("/manifest.json", () => manifest("0.3.0", server.url("/morvel-0.3.0-other"), signature));

    const program = launch(display, installed, ["--script", scriptFile(display, PAGE_SCRIPT)]);
    try {
      const failure = (await program.waitForEvent("updater-test://failed", 60_000)) as string;
      expect(failure).toContain("the update was refused: the update was signed with another key");
      expect(readFileSync(installed).equals(readFileSync(older))).toBe(true);
      expect(readdirSync(folder)).toEqual(["morvel"]);
      expect(program.child.exitCode).toBeNull();
    } finally {
      await program.stop();
    }
  });
});
