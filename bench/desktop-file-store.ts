// Median time of a one-row and of a 1,000-row transaction through the desktop
// file store inside the real program (under Xvfb), beside the same two figures
// for SQLite's pool of origin-private files in headless Chromium (a profile on
// disk). Both sides open the file as the database worker does: exclusive lock,
// write-ahead log, full sync.
//   npx tsx bench/desktop-file-store.ts [oneRowRuns] [thousandRowRuns]
import path from "node:path";
import { launch, scriptFile, startDisplay } from "../tests/e2e/host/harness";
import { buildDbFileProbe, dbFilePageScript } from "../tests/e2e/services-dbfile/pageScript";
import type { Task } from "../tests/e2e/services-dbfile/worker";
import { withChromiumPage } from "./fixturePageRuns";

const task: Task = { op: "bench", small: Number(process.argv[2] ?? 50), large: Number(process.argv[3] ?? 10) };
type Figures = { ok: boolean; oneRowMs?: number; thousandRowsMs?: number; error?: string };

const inShell = async (): Promise<Figures> => {
  const probe = await buildDbFileProbe();
  const display = await startDisplay();
  try {
    const program = launch(display, probe, ["--script", scriptFile(display, await dbFilePageScript(task))]);
    try {
      return (await program.waitForEvent("probe://dbfile", 600_000)) as Figures;
    } finally {
      await program.stop();
    }
  } finally {
    await display.stop();
  }
};

const inChromium = (): Promise<Figures> =>
  withChromiumPage(
    path.resolve(import.meta.dirname, "../tests/e2e/services-dbfile/chromium"),
    async (page) =>
      (await page.evaluate(
        (t) => (window as unknown as { runTask: (t: Task) => Promise<unknown> }).runTask(t),
        task,
      )) as Figures,
  );

const show = (name: string, f: Figures) =>
  f.ok
    ? console.log(`${name.padEnd(42)} ${f.oneRowMs!.toFixed(2).padStart(8)} ms ${f.thousandRowsMs!.toFixed(2).padStart(10)} ms`)
    : console.log(`${name.padEnd(42)} failed: ${f.error}`);

console.log(`median of ${task.small} one-row and ${task.large} 1,000-row transactions`);
console.log(`${"".padEnd(42)} ${"1 row".padStart(11)} ${"1,000 rows".padStart(13)}`);
show("desktop file store, real shell (WebKitGTK)", await inShell());
show("origin-private pool, headless Chromium", await inChromium());
