// Quitting right after typing on a busy machine, in the real program under Xvfb beside
// CPU-bound processes: for each way of closing (Ctrl+Q, the window's ✕, Alt+F4) a new
// recipe's title or method is typed and the window closed 0.1, 0.3 or 0.5 s after the last
// key; the text stored is read back from the database file once the program has ended.
// A baseline build (another probe build, such as one of an earlier commit) runs the same
// rounds alternately in the same run; each prints how many edits were kept whole, cut
// short or lost, per way of closing. With [cores], the program and the CPU-bound processes
// share only the first that many cores, as on a small machine that is busy; [writers]
// processes beside them write 8 MiB and sync it, over and over, on the disk the database is on;
// [keyMs] holds the page's thread that long at each key, as a loaded machine does.
//   MORVEL_BASELINE_PROBE=<probe> npx tsx bench/quit-under-load.ts [rounds] [burners] [cores] [writers] [keyMs]
import { spawn } from "node:child_process";
import os from "node:os";
import { PROBE, findWindow, launch, pageSteps, scriptFile, sleep, startDisplay, xdotool, type Display } from "../tests/e2e/host/harness";
import {
  closeWays as ways, holdEachKey, newRecipeScript, recipeFailed, recipeReady, storedRecipe, typeInto, type Field,
} from "../tests/e2e/host/newRecipe";

const rounds = Number(process.argv[2] ?? 10);
const burners = Number(process.argv[3] ?? os.cpus().length);
const cores = process.argv[4] && process.argv[4] !== "all" ? Number(process.argv[4]) : undefined;
const writers = Number(process.argv[5] ?? 0);
const keyMs = Number(process.argv[6] ?? 0);
const slowKeys = keyMs ? holdEachKey(keyMs) : "";
const baseline = process.env.MORVEL_BASELINE_PROBE;
/** The command and its first arguments that run `binary` on the chosen cores. */
const onCores = (binary: string, ...args: string[]): [string, string[]] =>
  cores ? ["taskset", ["-c", `0-${cores - 1}`, binary, ...args]] : [binary, args];

const delays = [100, 300, 500];

interface Tally {
  kept: number;
  cut: string[];
  lost: number;
  asked: number;
}

const builds = [{ name: "this build", binary: PROBE }, ...(baseline ? [{ name: "baseline", binary: baseline }] : [])];
const tallies = new Map<string, Tally>();
const tally = (build: string, way: string, delay: number) => {
  const key = `${build}\u0000${way}\u0000${delay}`;
  if (!tallies.has(key)) tallies.set(key, { kept: 0, cut: [], lost: 0, asked: 0 });
  return tallies.get(key)!;
};

const quitOnce = async (display: Display, binary: string, field: Field, text: string, delay: number, close: (d: Display, w: string) => Promise<unknown>) => {
  const [command, args] = onCores(binary, "--script", scriptFile(display, newRecipeScript(field, slowKeys)));
  const program = launch(display, command, args);
  try {
    const id = (await pageSteps(program, recipeFailed)(recipeReady, 300_000)) as string;
    const window = await findWindow(display);
    await xdotool(display, "windowactivate", "--sync", window);
    await typeInto(display, text);
    await sleep(delay);
    await close(display, window);
    // A question would wait for an answer: give the one that keeps the program open never.
    const exited = await Promise.race([program.exit.then(() => true), sleep(120_000).then(() => false)]);
    const asked = program.quitSteps.some((s) => s.step === "asking");
    if (!exited) await program.stop();
    return { stored: storedRecipe(display, id)[field] ?? "", asked };
  } finally {
    await program.stop();
  }
};

const displays = await Promise.all(builds.map(() => startDisplay({ windowManager: true })));
const load = () => os.loadavg()[0]!.toFixed(1);
const writeAndSync = `
  const fs = require("node:fs");
  const file = require("node:path").join(require("node:os").tmpdir(), "morvel-bench-writer-" + process.pid);
  process.on("SIGTERM", () => { fs.rmSync(file, { force: true }); process.exit(0); });
  const piece = Buffer.alloc(8 << 20, 7);
  const fd = fs.openSync(file, "w");
  for (;;) { fs.writeSync(fd, piece, 0, piece.length, 0); fs.fdatasyncSync(fd); }`;
const burning = [
  ...Array.from({ length: burners }, () => onCores(process.execPath, "-e", "for (;;) {}")),
  ...Array.from({ length: writers }, () => onCores(process.execPath, "-e", writeAndSync)),
].map(([command, args]) => spawn(command, args, { stdio: "ignore" }));
const loads: string[] = [load()];
try {
  console.log(
    `${burners} CPU-bound processes and ${writers} writers beside the window on ${cores ? `${cores} of the ` : ""}${os.cpus().length} cores` +
      `${keyMs ? `, the page's thread held ${keyMs} ms at each key` : ""}; ${rounds} rounds per way of closing`,
  );
  for (let round = 0; round < rounds; round++) {
    for (const [way, tag, close] of ways) {
      const field: Field = round % 2 === 0 ? "title" : "method";
      const delay = delays[round % delays.length]!;
      const text = `Q${tag}${delay / 1000}r${round} ${field} text`;
      for (const [index, build] of builds.entries()) {
        const { stored, asked } = await quitOnce(displays[index]!, build.binary, field, text, delay, close);
        const t = tally(build.name, way, delay);
        if (asked) t.asked += 1;
        if (stored === text) t.kept += 1;
        else if (stored && text.startsWith(stored)) t.cut.push(JSON.stringify(stored));
        else t.lost += 1;
      }
    }
    loads.push(load());
  }
  console.log(`load (1-minute average) during the run: ${loads.join(", ")}`);
  for (const build of builds) {
    for (const [way] of ways) {
      for (const delay of delays) {
        const t = tally(build.name, way, delay);
        const n = t.kept + t.cut.length + t.lost;
        console.log(
          `${build.name.padEnd(10)} ${way.padEnd(28)} ${delay / 1000} s: kept whole ${t.kept}/${n}, cut short ${t.cut.length}` +
            `${t.cut.length ? ` (${t.cut.join(", ")})` : ""}, lost whole ${t.lost}, asked ${t.asked}`,
        );
      }
    }
  }
} finally {
  for (const burner of burning) burner.kill();
  for (const display of displays) await display.stop();
}
