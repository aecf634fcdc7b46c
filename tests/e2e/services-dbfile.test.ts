// The database file store inside the real program under Xvfb: rows written by a
// worker survive a restart of the program, the file is plain SQLite, and the
// endpoint refuses requests that are not our page's.
import { execFileSync } from "node:child_process";
import { readdirSync, statSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { launch, scriptFile, startDisplay, type Display } from "./host/harness";
import { buildDbFileProbe, dbFilePageScript } from "./services-dbfile/pageScript";

let display: Display;
let probe = "";
beforeAll(async () => {
  probe = await buildDbFileProbe();
  display = await startDisplay();
}, 900_000);
afterAll(async () => {
  await display?.stop();
});

const findFile = (dir: string, name: string): string | undefined => {
  for (const entry of readdirSync(dir)) {
    const full = path.join(dir, entry);
    if (entry === name) return full;
    if (statSync(full).isDirectory()) {
      const found = findFile(full, name);
      if (found) return found;
    }
  }
  return undefined;
};

const runTask = async (script: string) => {
  const program = launch(display, probe, ["--script", scriptFile(display, script)]);
  try {
    const answer = await program.waitForEvent("probe://dbfile", 60_000);
    const refusals = await program.waitForEvent("probe://refusals", 20_000);
    return { answer, refusals };
  } finally {
    await program.stop();
  }
};

describe("database file store in the desktop shell", () => {
  test("1,000 rows of one transaction survive a restart; the file is plain SQLite; strangers are refused", async () => {
    const written = await runTask(await dbFilePageScript({ op: "write", rows: 1000 }));
    expect(written.answer).toEqual({ ok: true, count: 1000 });
    expect(written.refusals).toMatchObject({ withoutHeader: 403 });
    expect((written.refusals as { otherOrigin: { status: unknown } }).otherOrigin.status).not.toBe(200);

    const checked = await runTask(await dbFilePageScript({ op: "check" }));
    expect(checked.answer).toEqual({ ok: true, count: 1000, integrity: "ok" });

    const file = findFile(display.home, "darvo1.db");
    expect(file).toBeDefined();
    expect(path.basename(path.dirname(file!))).toBe("Darvo");
    // The program holds the file's locks until its last process has ended, which can be a
    // moment after it was stopped: the command line waits for them like any SQLite program.
    const cli = execFileSync("sqlite3", ["-cmd", ".timeout 30000", file!, "select count(*) from recipe; pragma integrity_check;"]).toString();
    expect(cli.trim().split("\n")).toEqual(["1000", "ok"]);
  });
});
