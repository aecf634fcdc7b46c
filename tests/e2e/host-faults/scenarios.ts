// The recovery scenarios the test and the benchmark share: unread HTTP bodies
// dropped on reload, and the page process or WebKit's network process killed
// under the window.
import { spawn } from "node:child_process";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { PROBE, launch, scriptFile, sleep, until, type Display } from "../host/harness";
import { faultPageScript } from "./pageScript";
import { hostPid, networkProcesses, pageProcesses, readFaultDatabase, sample, type Sample } from "./processes";
import type { Commit } from "./worker";

/** Serves an endless body on 127.0.0.1; the socket's back-pressure paces it. */
export async function endlessServer(): Promise<{ url: string; close(): Promise<void> }> {
  const piece = Buffer.alloc(64 * 1024, "m");
  const server: Server = createServer((_request, response) => {
    response.writeHead(200, { "Content-Type": "application/octet-stream" });
    const pump = () => {
      while (response.write(piece)) {
        if (response.destroyed) return;
      }
      response.once("drain", pump);
    };
    response.on("error", () => {});
    pump();
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}/big`,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

export interface HttpReloadFigures {
  requests: number;
  /** Requests the host let open, and those it refused (with the first refusal's words). */
  opened: number;
  refused: number;
  refusal: string;
  before: Sample;
  open: Sample;
  afterReload: Sample;
}

/** Tries to open `requests` downloads the page never reads, then reloads the page; samples the host around it. */
export async function unreadBodiesThenReload(display: Display, requests = 200): Promise<HttpReloadFigures> {
  const server = await endlessServer();
  const holdMs = 4000;
  const startAfterMs = 5000;
  const script = scriptFile(
    display,
    await faultPageScript({ kind: "http", url: server.url, count: requests, startAfterMs, holdMs }),
  );
  const program = launch(display, PROBE, ["--script", script]);
  try {
    const pid = await hostPid(program, PROBE);
    await program.waitForEvent("probe://loaded", 60_000);
    // The page's own start-up settles first; its requests start later.
    await sleep(startAfterMs - 1000);
    const before = sample(pid);
    const opened = (await program.waitForEvent("probe://http-open", 60_000)) as {
      open: number;
      refused: number;
      refusal: string;
    };
    await sleep(1500);  // bodies flow until each buffer is full
    const open = sample(pid);
    await program.waitForEvent("probe://reloaded", holdMs + 30_000);
    // The transfers' threads end as they notice the cancel; give them a moment.
    await until(async () => sample(pid).threads <= before.threads * 1.1, 10_000).catch(() => undefined);
    await sleep(1000);
    const errors = program.events.filter((e) => e.name === "probe://error");
    if (errors.length) throw new Error(`the page reported ${JSON.stringify(errors)}`);
    return {
      requests,
      opened: opened.open,
      refused: opened.refused,
      refusal: opened.refusal,
      before,
      open,
      afterReload: sample(pid),
    };
  } finally {
    await program.stop();
    await server.close();
  }
}

export interface PageKillFigures {
  /** Milliseconds from each kill of the page process to the page's next load. */
  backAfterMs: number[];
  /** Commits the page made after it came back, and whether all are on disk after the program ended. */
  commitsAfterReload: number;
  allOnDisk: boolean;
  /** What the third kill within a minute did. */
  errorPageShown: boolean;
  hostAlive: boolean;
  stderr: string;
}

/** Kills the page process twice (the page comes back each time), then a third time (the error page). */
export async function killThePageProcess(display: Display): Promise<PageKillFigures> {
  const script = scriptFile(display, await faultPageScript({ kind: "write", size: 1 }));
  const program = launch(display, PROBE, ["--script", script]);
  const loads = () => program.events.filter((e) => e.name === "probe://loaded").length;
  const backAfterMs: number[] = [];
  let afterReload: Commit[];
  let errorPageShown: boolean;
  let hostAlive: boolean;
  try {
    const pid = await hostPid(program, PROBE);
    await program.waitForEvent("probe://commit", 60_000);
    for (let kill = 1; kill <= 2; kill++) {
      const seen = program.events.length;
      const killedAt = Date.now();
      for (const page of pageProcesses(pid)) process.kill(page, "SIGKILL");
      await until(async () => loads() > kill, 30_000);
      backAfterMs.push(Date.now() - killedAt);
      await until(async () => program.events.slice(seen).some((e) => e.name === "probe://commit"), 30_000);
    }
    const firstReload = program.events.findIndex((e) => e.name === "probe://loaded" && (e.payload as { loads: number }).loads === 2);
    afterReload = program.events
      .slice(firstReload)
      .filter((e) => e.name === "probe://commit")
      .map((e) => e.payload as Commit);
    for (const page of pageProcesses(pid)) process.kill(page, "SIGKILL");
    await until(async () => program.stderr().includes("showing the error page"), 60_000).catch(() => undefined);
    // The error page is the last load: no other follows it.
    await sleep(2000);
    errorPageShown = program.stderr().includes("showing the error page") && loads() === 3;
    hostAlive = program.child.exitCode === null && program.child.signalCode === null;
    try {
      process.kill(pid, 0);
    } catch {
      hostAlive = false;
    }
  } finally {
    await program.stop();
  }
  const disk = readFaultDatabase(display.home);
  const allOnDisk =
    disk.integrity === "ok" && disk.partial.length === 0 && afterReload.every((c) => disk.rows.get(c.txn) === c.size);
  return {
    backAfterMs,
    commitsAfterReload: afterReload.length,
    allOnDisk,
    errorPageShown,
    hostAlive,
    stderr: program.stderr(),
  };
}

export interface NetworkKillFigures {
  /**
   * Per kill: milliseconds to the page's next commit, and whether the page was loaded
   * again for it (rather than its store started again in place).
   */
  kills: { backAfterMs: number; reloaded: boolean }[];
  /** Kills after which no commit came within a minute. */
  stalled: number;
  allOnDisk: boolean;
  hostAlive: boolean;
  stderr: string;
}

/**
 * Kills WebKit's network process `kills` times while the page commits, with
 * `busy` CPU-bound processes running beside the program.
 */
export async function killTheNetworkProcess(display: Display, kills = 10, busy = 4): Promise<NetworkKillFigures> {
  const burners = Array.from({ length: busy }, () => spawn(process.execPath, ["-e", "for (;;) {}"], { stdio: "ignore" }));
  const script = scriptFile(display, await faultPageScript({ kind: "write", size: 1 }));
  const program = launch(display, PROBE, ["--script", script]);
  const figures: NetworkKillFigures["kills"] = [];
  const reported: Commit[] = [];
  let stalled = 0;
  let hostAlive: boolean;
  try {
    const pid = await hostPid(program, PROBE);
    await program.waitForEvent("probe://commit", 60_000);
    let lastKill = 0;
    for (let kill = 0; kill < kills; kill++) {
      // The window gives up only on ends that follow each other within seconds.
      await sleep(Math.max(0, lastKill + 5500 - Date.now()));
      const network = await until(async () => networkProcesses(pid)[0], 30_000);
      const seen = program.events.length;
      lastKill = Date.now();
      process.kill(network, "SIGKILL");
      const after = () => program.events.slice(seen);
      const back = await until(async () => after().some((e) => e.name === "probe://commit"), 60_000).then(
        () => true,
        () => false,
      );
      if (!back) {
        stalled += 1;
        break;
      }
      figures.push({ backAfterMs: Date.now() - lastKill, reloaded: after().some((e) => e.name === "probe://loaded") });
    }
    reported.push(...program.events.filter((e) => e.name === "probe://commit").map((e) => e.payload as Commit));
    hostAlive = program.child.exitCode === null && program.child.signalCode === null;
  } finally {
    for (const burner of burners) burner.kill();
    await program.stop();
  }
  const disk = readFaultDatabase(display.home);
  const allOnDisk =
    disk.integrity === "ok" && disk.partial.length === 0 && reported.every((c) => disk.rows.get(c.txn) === c.size);
  return { kills: figures, stalled, allOnDisk, hostAlive, stderr: program.stderr() };
}
