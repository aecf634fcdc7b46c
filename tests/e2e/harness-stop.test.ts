// A window test's display, once stopped, leaves nothing running: not the program, not
// its session bus, not the accessibility bus (and its registry) that the web view has
// the session bus start, and not a session bus that forked itself off its process
// group, as the start script brings one along where there is none.
import { execFile } from "node:child_process";
import { readFileSync } from "node:fs";
import { promisify } from "node:util";
import { expect, test } from "vitest";
import { PROBE, findWindow, launch, processesWith, run, startDisplay, startSessionBus, until, type Running } from "./host/harness";

const commandLine = (pid: number) => {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8").replaceAll("\0", " ").trim();
  } catch {
    return "";
  }
};

const parentOf = (pid: string) => {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1];
  } catch {
    return undefined;
  }
};

// Everything started for the display, by its home or by a bus the test started.
const startedFor = (home: string, buses: string[]) =>
  [...new Set([`HOME=${home}`, ...buses.flatMap((bus) => [`DBUS_SESSION_BUS_ADDRESS=${bus}`, `DBUS_STARTER_ADDRESS=${bus}`])]
    .flatMap(processesWith))].map((pid) => `${pid} ${commandLine(pid)}`).filter((line) => !line.endsWith(" "));

const askForAccessibilityBus = (env: NodeJS.ProcessEnv) =>
  run(env, "dbus-send", ["--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"]);

test("stopping the program, its session bus and the display ends every process started for them", async () => {
  const display = await startDisplay();
  const bus = await startSessionBus(display);
  const busAddress = bus.display.env.DBUS_SESSION_BUS_ADDRESS!;
  let forkedAddress = "";
  let program: Running | undefined;
  let running: string[];
  try {
    program = launch(bus.display, PROBE, [], { dbus: false });
    await findWindow(display);
    const forked = await promisify(execFile)("dbus-daemon", ["--session", "--fork", "--print-address=1"], { env: display.env });
    forkedAddress = forked.stdout.trim();
    // What the web view asks its session bus for; asked here too, so both buses have started one.
    await askForAccessibilityBus(bus.display.env);
    await askForAccessibilityBus({ ...display.env, DBUS_SESSION_BUS_ADDRESS: forkedAddress });
    running = await until(async () => {
      const now = startedFor(display.home, [busAddress, forkedAddress]);
      return now.filter((line) => line.includes("at-spi-bus-launcher")).length === 2 && now;
    }, 60_000);
    // A bus daemon forks to start a service it is asked for, and the fork bears the daemon's
    // command line until it becomes that service: each launcher's own child is its bus.
    const launchers = running.filter((line) => line.includes("at-spi-bus-launcher")).map((line) => line.split(" ")[0]);
    const buses = running.filter((line) => line.includes("accessibility.conf") && launchers.includes(parentOf(line.split(" ")[0]!)));
    expect(buses).toHaveLength(2);
  } finally {
    await program?.stop();
    await bus.stop();
    await display.stop();
  }
  expect(startedFor(display.home, [busAddress, forkedAddress])).toEqual([]);
});
