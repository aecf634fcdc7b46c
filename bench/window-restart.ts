/**
 * A restart of the desktop window over an existing library: a copy of a
 * window's store folder (Darvo/darvo1.db, brought to the current indexes
 * first, see desktop-file-feed.ts --upgrade) is put in a fresh data directory
 * and the program started on it. Printed, from the program's start: when the
 * recipes screen first shows a card, when its count shows every recipe, and
 * when search covers them all (the screen's indexing notice gone), with the
 * host's reads (its read calls and bytes from /proc, nearly all of them the
 * file's) until then, and each change of the screen's indexing notice.
 * Each run starts from a new copy, so runs can be compared.
 *   npx tsx bench/window-restart.ts <folder holding Darvo/darvo1.db> [program] [runs]
 * The program defaults to the built probe, which embeds the application's page.
 */
import { execFileSync } from "node:child_process";
import { cpSync, mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { PROBE, launch, scriptFile, startDisplay } from "../tests/e2e/host/harness";
import { machineLoad } from "./screenBenchRuns";

const [folder, program = PROBE, runsText = "1"] = process.argv.slice(2);
if (!folder) throw new Error("usage: window-restart.ts <folder holding Darvo/darvo1.db> [program] [runs]");
const expected = Number(
  execFileSync("sqlite3", ["-readonly", path.join(folder, "Darvo/darvo1.db"), `select count(*) from recipes where title is not null and isDeleted is not 1`]).toString(),
);

// Reports each step once, with the page's clock; the library's count is the header's.
const script = `(async () => {
  const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
  const seen = new Set();
  const step = (name) => { if (!seen.has(name)) { seen.add(name); emit("restart://" + name, performance.now()); } };
  let status = "";
  for (;;) {
    const said = document.querySelector('[data-slot="search-index-status"]')?.textContent ?? "";
    if (said !== status) { status = said; emit("restart://status", [performance.now(), said]); }
    const count = Number((document.querySelector('[data-slot="recipe-count"]')?.textContent ?? "").replace(/[^0-9]/g, ""));
    if (document.querySelector('[data-slot="recipe-card"]')) step("card");
    if (count === ${expected}) step("all");
    if (count === ${expected} && !document.querySelector('[data-slot="search-index-status"]')) { step("indexed"); return; }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
})();`;

const ioOf = (pid: number) => {
  const io = readFileSync(`/proc/${pid}/io`, "utf8");
  return { calls: Number(/^syscr: (\d+)/m.exec(io)?.[1]), bytes: Number(/^rchar: (\d+)/m.exec(io)?.[1]) };
};
const childrenOf = (pid: number): number[] => {
  try {
    return readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8").trim().split(/\s+/).filter(Boolean).map(Number);
  } catch {
    return [];
  }
};
/** The program itself: the process under dbus-run-session running the binary. */
const programPid = (root: number, binary: string): number | undefined => {
  for (let queue = [root]; queue.length > 0; ) {
    const pid = queue.shift()!;
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0")[0] === binary) return pid;
    } catch {
      continue;
    }
    queue.push(...childrenOf(pid));
  }
  return undefined;
};

const mib = (bytes: number) => `${(bytes / 2 ** 20).toFixed(0)} MiB`;
console.log(`${expected} recipes in ${folder}; program ${program}`);
for (let run = 1; run <= Number(runsText); run++) {
  const display = await startDisplay();
  try {
    const store = path.join(display.env.XDG_DATA_HOME!, "app.morvel.desktop", "Darvo");
    mkdirSync(store, { recursive: true });
    cpSync(path.join(folder, "Darvo"), store, { recursive: true });
    const loadBefore = machineLoad();
    const started = performance.now();
    const running = launch(display, program, ["--script", scriptFile(display, script)]);
    try {
      const at: Record<string, number> = {};
      const io: Record<string, { calls: number; bytes: number }> = {};
      let pid: number | undefined;
      for (const step of ["card", "all", "indexed"]) {
        await running.waitForEvent(`restart://${step}`, 1_800_000);
        at[step] = performance.now() - started;
        pid ??= programPid(running.child.pid!, path.resolve(program));
        if (pid) io[step] = ioOf(pid);
      }
      const seconds = (step: string) => `${(at[step]! / 1000).toFixed(1)} s`;
      const read = (step: string) => (io[step] ? ` (host: ${io[step].calls} read calls, ${mib(io[step].bytes)})` : "");
      // The page's clock starts with the page, a little after the program: only the steps between its notices count.
      const notices = running.events.filter((event) => event.name === "restart://status").map((event) => event.payload as [number, string]);
      const shown = notices.map(([ms, said]) => `${(ms / 1000).toFixed(1)} s ${said.replace(/^Indexing recipes for search:? ?/, "") || "(gone)"}`);
      console.log(`  indexing notice, page clock: ${shown.join("; ")}`);
      console.log(
        `run ${run}: first card ${seconds("card")}${read("card")}, all ${expected} counted ${seconds("all")}${read("all")}, search complete ${seconds("indexed")}${read("indexed")}; ${loadBefore} at the start, ${machineLoad()} at the end`,
      );
    } finally {
      await running.stop();
    }
  } finally {
    await display.stop();
  }
}
process.exit(0);
