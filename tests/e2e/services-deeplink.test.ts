// Deep links and restart in the real program under Xvfb: one program per user on
// a private session bus, a second start handing its morvel: addresses over, the
// desktop entry that declares the scheme, and "plugin:process|restart".
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { describe, expect, test } from "vitest";
import { PROBE, PROGRAM, ROOT, launch, scriptFile, sleep, until, type Display, type Running } from "./host/harness";
import { displayWithBus } from "./host/suiteDisplay";

let display: Display;
let onBus: Display;
displayWithBus({}, (made) => ({ display, onBus } = made));

const exitWithin = (child: ChildProcess, ms: number) =>
  Promise.race([
    new Promise<number | null>((resolve) => child.once("exit", (code) => resolve(code))),
    sleep(ms).then(() => "still running" as const),
  ]);

const marker = "morvel://recipe/later";
const deepLinks = (running: Running) => running.events.filter((e) => e.name === "probe://deep-link").map((e) => e.payload);

describe("deep links", () => {
  test("the desktop entry declares the morvel scheme and installs as its handler", () => {
    execFileSync("desktop-file-validate", [path.join(ROOT, "packaging/morvel.desktop")]);
    const prefix = mkdtempSync(path.join(os.tmpdir(), "morvel-install-"));
    try {
      execFileSync("bash", [path.join(ROOT, "packaging/install.sh"), "--prefix", prefix, "--binary", PROGRAM], {
        env: { ...process.env, HOME: prefix, XDG_CONFIG_HOME: path.join(prefix, ".config") },
      });
      const entry = readFileSync(path.join(prefix, "share/applications/morvel.desktop"), "utf8");
      expect(entry).toContain(`Exec=${prefix}/bin/morvel %U`);
      expect(readFileSync(path.join(prefix, "share/applications/mimeinfo.cache"), "utf8")).toContain(
        "x-scheme-handler/morvel=morvel.desktop;",
      );
      // The entry's icon name resolves in the hicolor theme, at each size a launcher asks for.
      expect(entry).toMatch(/^Icon=morvel$/m);
      for (const size of [16, 32, 192, 512]) {
        const icon = path.join(prefix, `share/icons/hicolor/${size}x${size}/apps/morvel.png`);
        expect(execFileSync("identify", ["-format", "%wx%h", icon], { encoding: "utf8" })).toBe(`${size}x${size}`);
      }
      expect(readFileSync(path.join(prefix, "share/icons/hicolor/scalable/apps/morvel.svg"), "utf8")).toContain("<svg");
    } finally {
      rmSync(prefix, { recursive: true, force: true });
    }
  });

  test("a second start hands both addresses to the running page as one event and exits 0", async () => {
    const listen = scriptFile(
      display,
      `__MORVEL__.listen("deep-link://new-url", (e) =>
         __MORVEL__.invoke("plugin:event|emit", { event: "probe://deep-link", payload: e.payload ?? e }))
       .then(() => __MORVEL__.invoke("plugin:event|emit", { event: "probe://listening", payload: null }));`,
    );
    const running = launch(onBus, PROBE, ["--script", listen], { dbus: false });
    try {
      await running.waitForEvent("probe://listening");
      const links = ["morvel://import?url=https%3A%2F%2Fexample.com%2Fsoup", "morvel://recipe/42"];
      const second = spawn(PROGRAM, links, { env: onBus.env, stdio: "ignore" });
      // Only a guard against a hang (a bus call left waiting), not a speed check.
      expect(await exitWithin(second, 20_000)).toBe(0);
      // Events reach the page in order: once a later start's link is there, every event
      // of the first one is too.
      const later = spawn(PROGRAM, [marker], { env: onBus.env, stdio: "ignore" });
      expect(await exitWithin(later, 20_000)).toBe(0);
      await until(async () => deepLinks(running).some((payload) => JSON.stringify(payload) === JSON.stringify([marker])), 60_000);
      expect(deepLinks(running)).toEqual([links, [marker]]);
    } finally {
      await running.stop();
    }
  });
  test("a link that started the program reaches the page once it listens", async () => {
    const listen = scriptFile(
      display,
      `__MORVEL__.listen("deep-link://new-url", (e) =>
         __MORVEL__.invoke("plugin:event|emit", { event: "probe://deep-link", payload: e.payload ?? e }));`,
    );
    const link = "morvel://recipe/7";
    const running = launch(onBus, PROBE, ["--script", listen, link], { dbus: false });
    try {
      expect(await running.waitForEvent("probe://deep-link")).toEqual([link]);
      // Given once: a later start's link comes next.
      const later = spawn(PROGRAM, [marker], { env: onBus.env, stdio: "ignore" });
      expect(await exitWithin(later, 20_000)).toBe(0);
      await until(async () => deepLinks(running).some((payload) => JSON.stringify(payload) === JSON.stringify([marker])), 60_000);
      expect(deepLinks(running)).toEqual([[link], [marker]]);
    } finally {
      await running.stop();
    }
  });
});

describe("restart", () => {
  test("a new process of the same executable runs with the same arguments, and the old one exits 0", async () => {
    const script = scriptFile(
      display,
      `const emit = (event) => __MORVEL__.invoke("plugin:event|emit", { event, payload: null });
       if (localStorage.getItem("restarted")) emit("probe://after-restart");
       else { localStorage.setItem("restarted", "1"); emit("probe://before-restart").then(() => __MORVEL__.invoke("plugin:process|restart")); }`,
    );
    const first = launch(onBus, PROBE, ["--script", script], { dbus: false });
    let successor: number | undefined;
    try {
      await first.waitForEvent("probe://before-restart");
      expect(await Promise.race([first.exit, sleep(10_000).then(() => "still running")])).toBe(0);
      // The new process writes to the same output, so its page's event shows up here too.
      await first.waitForEvent("probe://after-restart", 20_000);
      successor = await until(async () => {
        for (const entry of readdirSync("/proc")) {
          if (!/^\d+$/.test(entry) || Number(entry) === first.child.pid) continue;
          try {
            if (readlinkSync(`/proc/${entry}/exe`) !== PROBE) continue;
            const args = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0").filter(Boolean);
            if (args.includes(script)) return Number(entry);
          } catch {
            // gone meanwhile, or not ours to read
          }
        }
        return undefined;
      }, 5000);
      const args = readFileSync(`/proc/${successor}/cmdline`, "utf8").split("\0").filter(Boolean);
      expect(args.slice(1)).toEqual(["--script", script]);
    } finally {
      if (successor) process.kill(successor, "SIGTERM");
      await first.stop();
    }
  });
});
