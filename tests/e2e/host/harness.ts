// Runs the real program under Xvfb: a display per suite, an optional window manager,
// and xdotool to look at and drive the window.
import { spawn, execFile, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { screenshotFile } from "../screenshots";

export const ROOT = path.resolve(import.meta.dirname, "../../..");
export const PROGRAM = path.join(ROOT, "build/morvel");
export const PROBE = path.join(ROOT, "build/tests/host/morvel-probe");

export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export interface Display {
  env: NodeJS.ProcessEnv;
  home: string;
  stop(): Promise<void>;
}

function killGroup(child: ChildProcess, signal: NodeJS.Signals = "SIGTERM") {
  if (child.pid !== undefined && child.exitCode === null && child.signalCode === null) {
    try {
      process.kill(-child.pid, signal);
    } catch {
      // already gone
    }
  }
}

// Whether a process of the group still runs (a zombie has let go of everything it held).
function groupRuns(pgid: number): boolean {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const [state, , pgrp] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(pgrp) === pgid && state !== "Z") return true;
    } catch {
      // ended meanwhile
    }
  }
  return false;
}

// The group's leader (dbus-run-session) can end while the program under it is still
// closing its database; the next start must find the file free.
async function groupEnded(pgid: number): Promise<void> {
  try {
    await until(async () => !groupRuns(pgid), 30_000);
  } catch {
    try {
      process.kill(-pgid, "SIGKILL");
    } catch {
      return;
    }
    await until(async () => !groupRuns(pgid), 10_000);
  }
}

/**
 * The live processes whose environment holds `entry` ("NAME=value"). With a display's
 * HOME these are all its programs and what they brought up that left their process
 * group, such as the accessibility bus a session bus starts for the web view, or a
 * session bus that forked itself off.
 */
export function processesWith(entry: string): number[] {
  const mark = Buffer.from(`\0${entry}\0`);
  const found: number[] = [];
  for (const pid of readdirSync("/proc")) {
    if (!/^\d+$/.test(pid) || Number(pid) === process.pid) continue;
    try {
      // A zombie's environment reads empty.
      if (Buffer.concat([Buffer.from([0]), readFileSync(`/proc/${pid}/environ`)]).includes(mark)) found.push(Number(pid));
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
  return found;
}

function signal(pids: number[], name: NodeJS.Signals) {
  for (const pid of pids) {
    try {
      process.kill(pid, name);
    } catch {
      // already gone
    }
  }
}

// Bounded like groupEnded: a polite stop first, then a forced one.
async function processesEnded(entry: string): Promise<void> {
  signal(processesWith(entry), "SIGTERM");
  try {
    await until(async () => processesWith(entry).length === 0, 30_000);
  } catch {
    signal(processesWith(entry), "SIGKILL");
    await until(async () => processesWith(entry).length === 0, 10_000);
  }
}

function ended(child: ChildProcess): Promise<void> {
  return child.exitCode !== null || child.signalCode !== null
    ? Promise.resolve()
    : new Promise((resolve) => child.once("exit", () => resolve()));
}

// xvfb-run picks a free display number, but other test runs may take the same one at
// the same moment: try again then. Without key repeat ("-r"): on a starved machine a key
// typed by xdotool can stay down long enough to repeat.
async function holdDisplay(): Promise<{ holder: ChildProcess; line: string }> {
  for (let attempt = 1; ; attempt++) {
    const holder = spawn(
      "xvfb-run",
      ["-a", "-n", String(90 + Math.floor(Math.random() * 400)), "-s", "-screen 0 1600x1000x24 -nolisten tcp -r",
        "sh", "-c", 'echo "$DISPLAY $XAUTHORITY"; exec sleep 100000'],
      { stdio: ["ignore", "pipe", "ignore"], detached: true },
    );
    const line = await new Promise<string | undefined>((resolve) => {
      createInterface({ input: holder.stdout! }).once("line", resolve);
      holder.once("exit", () => resolve(undefined));
    });
    if (line) return { holder, line };
    if (attempt === 5) throw new Error("Xvfb did not start");
    await sleep(200 * attempt);
  }
}

// Starts openbox on the display and waits until it manages it; gives back what it said
// when it ends first instead.
async function startWindowManager(env: NodeJS.ProcessEnv): Promise<ChildProcess | string> {
  const wm = spawn("openbox", ["--sm-disable"], { env, stdio: ["ignore", "ignore", "pipe"], detached: true });
  let said = "";
  wm.stderr!.on("data", (d: Buffer) => (said += d.toString()));
  let status: number | null | undefined;
  // "close", not "exit": by then all it said has been read.
  wm.once("close", (code) => (status = code));
  // Generous: on a loaded machine the window manager can take a while to take over.
  const managed = await until(async () => {
    if (status !== undefined) return "ended";
    return (await run(env, "xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"])).includes("window id") && "managed";
  }, 60_000);
  return managed === "managed" ? wm : `openbox ended with status ${status}: ${said.trim() || "(nothing said)"}`;
}

// A fresh X display with its own home folder, so the page's storage starts empty.
export async function startDisplay(options: { windowManager?: boolean } = {}): Promise<Display> {
  const home = mkdtempSync(path.join(os.tmpdir(), "morvel-host-"));
  // A window manager that ends at once is rare (seen once in CI, cause unknown): a new
  // display is tried before giving up.
  for (let attempt = 1; ; attempt++) {
    const { holder, line } = await holdDisplay();
    const [display, xauthority] = line.trim().split(" ");
    const env: NodeJS.ProcessEnv = {
      ...process.env,
      DISPLAY: display,
      XAUTHORITY: xauthority,
      HOME: home,
      XDG_DATA_HOME: path.join(home, ".local/share"),
      XDG_CONFIG_HOME: path.join(home, ".config"),
      XDG_CACHE_HOME: path.join(home, ".cache"),
      NO_AT_BRIDGE: "1",
    };
    delete env.WAYLAND_DISPLAY;
    const wm = options.windowManager ? await startWindowManager(env) : undefined;
    const stopHolder = async () => {
      killGroup(holder);
      await ended(holder);
    };
    if (typeof wm === "string") {
      await stopHolder();
      process.stderr.write(`${display}: ${wm}\n`);
      if (attempt === 3) {
        rmSync(home, { recursive: true, force: true });
        throw new Error(`${wm} (three displays tried)`);
      }
      continue;
    }
    return {
      env,
      home,
      async stop() {
        if (wm) {
          killGroup(wm);
          await ended(wm);
        }
        // Whatever was started with the display's environment, even outside a group the
        // test stopped, would otherwise outlive it.
        await processesEnded(`HOME=${home}`);
        await stopHolder();
        // A web process of the program may still be writing its shader cache for a while after
        // the program ended: try the removal again, and leave the folder rather than fail the suite on it.
        try {
          rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 500 });
        } catch (error) {
          process.stderr.write(`left ${home}: ${String(error)}\n`);
        }
      },
    };
  }
}

export interface SessionBus {
  /** The display with this bus as its session bus. */
  display: Display;
  /** Ends the bus and the services it started, and waits until they are gone. */
  stop(): Promise<void>;
}

// A private session bus, on which a second start of the program finds the first. The
// services it starts (the web view's accessibility bus among them) stay in its process
// group and carry the display's environment, so they end with it.
export async function startSessionBus(display: Display): Promise<SessionBus> {
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    env: display.env,
    stdio: ["ignore", "pipe", "ignore"],
    detached: true,
  });
  const address = await new Promise<string>((resolve) => createInterface({ input: bus.stdout! }).once("line", resolve));
  return {
    display: { ...display, env: { ...display.env, DBUS_SESSION_BUS_ADDRESS: address.trim() } },
    async stop() {
      killGroup(bus);
      await ended(bus);
      if (bus.pid !== undefined) await groupEnded(bus.pid);
    },
  };
}

export function run(env: NodeJS.ProcessEnv, command: string, args: string[]): Promise<string> {
  return new Promise((resolve) => {
    execFile(command, args, { env, timeout: 15_000 }, (_error, stdout) => resolve(String(stdout)));
  });
}

export async function until<T>(probe: () => Promise<T | false | undefined | null>, timeoutMs: number): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error("timed out waiting");
    await sleep(100);
  }
}

export interface PageEvent {
  name: string;
  payload: unknown;
}

export interface Running {
  child: ChildProcess;
  events: PageEvent[];
  /** The probe's start-up steps ("start <epoch ms> <step>"), as they come. */
  steps: Array<{ at: number; step: string }>;
  /** The probe's steps of saving before a quit ("quit <epoch ms> <step>"), as they come. */
  quitSteps: Array<{ at: number; step: string }>;
  stderr: () => string;
  exit: Promise<number | null>;
  waitForEvent(name: string, timeoutMs?: number): Promise<unknown>;
  stop(): Promise<void>;
}

// Starts a build of the program in its own D-Bus session on the display.
export function launch(
  display: Display,
  binary: string,
  args: string[] = [],
  options: { dbus?: boolean; cwd?: string } = {},
): Running {
  const [command, argv] = options.dbus === false ? [binary, args] : ["dbus-run-session", ["--", binary, ...args]];
  const child = spawn(command, argv, { env: display.env, cwd: options.cwd, stdio: ["ignore", "pipe", "pipe"], detached: true });
  const events: PageEvent[] = [];
  const steps: Array<{ at: number; step: string }> = [];
  const quitSteps: Array<{ at: number; step: string }> = [];
  let stderr = "";
  child.stderr!.on("data", (d: Buffer) => (stderr += d.toString()));
  createInterface({ input: child.stdout! }).on("line", (line) => {
    const m = /^event (\S+) (.*)$/.exec(line);
    if (m) events.push({ name: m[1]!, payload: JSON.parse(m[2]!) });
    const step = /^start (\d+) (.*)$/.exec(line);
    if (step) steps.push({ at: Number(step[1]), step: step[2]! });
    const quit = /^quit (\d+) (.*)$/.exec(line);
    if (quit) quitSteps.push({ at: Number(quit[1]), step: quit[2]! });
  });
  const exit = new Promise<number | null>((resolve) => child.once("exit", (code) => resolve(code)));
  return {
    child,
    events,
    steps,
    quitSteps,
    stderr: () => stderr,
    exit,
    async waitForEvent(name, timeoutMs = 60_000) {
      const found = await until(async () => events.find((e) => e.name === name), timeoutMs);
      return found.payload;
    },
    async stop() {
      killGroup(child);
      await exit;
      if (child.pid !== undefined) await groupEnded(child.pid);
    },
  };
}

// Script file for the probe's --script; runs in the page's own world after load.
export function scriptFile(display: Display, source: string): string {
  const file = path.join(display.home, `script-${Math.random().toString(36).slice(2)}.js`);
  writeFileSync(file, source);
  return file;
}

export async function findWindow(display: Display, name = "^Morvel$", timeoutMs = 60_000): Promise<string> {
  try {
    return await until(async () => {
      const ids = (await run(display.env, "xdotool", ["search", "--onlyvisible", "--name", name])).trim().split("\n");
      return ids.filter(Boolean).at(-1);
    }, timeoutMs);
  } catch {
    // What the display does show, so a failure says whether the window is missing or named otherwise.
    const shown = await run(display.env, "sh", ["-c", 'for w in $(xdotool search --name "."); do printf "%s %s;" "$w" "$(xdotool getwindowname "$w")"; done']);
    throw new Error(`no visible window named ${name} on ${display.env.DISPLAY} in ${timeoutMs / 1000} s; its windows: ${shown || "none"}`);
  }
}

export interface Geometry {
  x: number;
  y: number;
  width: number;
  height: number;
}

export async function geometry(display: Display, id: string): Promise<Geometry> {
  const out = await run(display.env, "xdotool", ["getwindowgeometry", "--shell", id]);
  const value = (key: string) => Number(new RegExp(`^${key}=(-?\\d+)`, "m").exec(out)?.[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}

export const xdotool = (display: Display, ...args: string[]) => run(display.env, "xdotool", args);

// Takes the pointer for a moment and lets it go: that fails while another client holds it.
const pointerGrab = `import ctypes
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
print("free" if x.XGrabPointer(d, x.XDefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0) == 0 else "held")
x.XCloseDisplay(d)`;

/** Whether no client holds the pointer, as a window manager does through a move until it sees the button go up. */
export const pointerFree = async (display: Display) => (await run(display.env, "python3", ["-c", pointerGrab])).trim() === "free";

/**
 * With the button held on a drag strip, moves the pointer to `to` (screen coordinates) and gives
 * the window's geometry once its top left is at `want` (or as it is after 30 s). The window
 * manager takes the pointer only when the page's ask for a move reaches it, on a loaded machine
 * maybe after the pointer got where it goes, and motion before then is not its to see: the
 * pointer keeps moving, as a hand does, until the window follows.
 */
export function moveUntilFollowed(display: Display, id: string, to: readonly [number, number], want: { x: number; y: number }) {
  return until(async () => {
    await xdotool(display, "mousemove", String(to[0] - 1), String(to[1]));
    await xdotool(display, "mousemove", String(to[0]), String(to[1]));
    const g = await geometry(display, id);
    return g.x === want.x && g.y === want.y && g;
  }, 30_000).catch(() => geometry(display, id));
}

/** Lets the left button go and waits until the window manager, moving a window, has let the pointer go. */
export async function releaseDrag(display: Display) {
  await xdotool(display, "mouseup", "1");
  await until(() => pointerFree(display), 30_000);
}

export interface ShotOptions {
  /** Wait before the first pointer move, for a web view that paints slowly. */
  before?: number;
  /** Where the pointer goes, in window coordinates, one move after another. */
  pointer?: ReadonlyArray<readonly [number, number]>;
  /** Wait after each pointer move. */
  settle?: number;
}

// The web view under Xvfb draws what changed only at its next input, hence the pointer moves.
// Taken only when screenshots are asked for (see ../screenshots.ts).
export async function shot(display: Display, window: string, name: string, { before = 0, pointer = [[600, 400]], settle = 500 }: ShotOptions = {}) {
  const file = screenshotFile(name);
  if (!file) return;
  if (before) await sleep(before);
  for (const [x, y] of pointer) {
    await xdotool(display, "mousemove", "--window", window, String(x), String(y));
    await sleep(settle);
  }
  await run(display.env, "import", ["-window", window, file]);
}

/**
 * The start of a script that drives the page from inside: `emit` an event to
 * the test, `pause`, `find` what a selector function gives (up to 20 s),
 * `byText` an element by its whole text, and `errors`, the page's uncaught ones.
 */
export const pagePrelude = `const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const errors = [];
  window.addEventListener("error", (event) => errors.push(String(event.message)));
  window.addEventListener("unhandledrejection", (event) => errors.push(String(event.reason)));
  const find = async (select, ms = 20000) => {
    const started = Date.now();
    for (;;) {
      const found = select();
      if (found) return found;
      if (Date.now() - started > ms) throw new Error("not found: " + select);
      await pause(50);
    }
  };
  const byText = (selector, text) => [...document.querySelectorAll(selector)].find((el) => el.textContent.trim() === text);`;

/**
 * Waits up to `ms` for the page's event `name` and gives its payload (which may
 * be null); throws as soon as the page reports `failed`.
 */
export const pageSteps = (program: Running, failed: string) => (name: string, ms: number) =>
  until(async () => {
    const failure = program.events.find((event) => event.name === failed);
    if (failure) throw new Error(String(failure.payload));
    return program.events.find((event) => event.name === name);
  }, ms).then((event) => event.payload);

/** How the window paints, as the probe's start-up steps name it ("cpu (no GPU device)"); undefined before it is chosen. */
export const renderingOf = (running: Running): string | undefined =>
  running.steps.find(({ step }) => step.startsWith("rendering "))?.step.slice("rendering ".length);
