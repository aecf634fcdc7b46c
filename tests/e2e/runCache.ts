// What several e2e files build alike (a test page, a probe's page) is built once per test
// run: the first file to need it builds it while the others, maybe in other workers, wait.
// Outside a run (a benchmark) each caller builds its own.
import { createHash } from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const ROOT = path.resolve(import.meta.dirname, "../..");

/** A name for what is built from `folder`, unique within the project. */
export const runKey = (folder: string) => path.relative(ROOT, folder).replaceAll(path.sep, "-") || "root";

/** What of the environment reaches a page's build: Vite's own variables, and minifying. */
const buildEnvironment = () => {
  const entries = Object.entries(process.env)
    .filter(([name]) => name.startsWith("VITE_") || name === "MORVEL_PAGE_UNMINIFIED")
    .sort(([a], [b]) => a.localeCompare(b));
  return entries.length ? `-${createHash("sha256").update(JSON.stringify(entries)).digest("hex").slice(0, 12)}` : "";
};

/** The run's folder, set by the e2e project's global set-up. */
const runFolder = () => process.env["MORVEL_E2E_RUN"];

const alive = (pid: number) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

/**
 * The folder `make` filled, made once per run under `key` and the build's environment
 * (a page built with another relay is another page); `shared` says it belongs to the run
 * (the caller must leave it), else it is the caller's to remove.
 */
export async function builtOnce(name: string, make: (folder: string) => Promise<void>): Promise<{ folder: string; shared: boolean }> {
  const key = `${name}${buildEnvironment()}`;
  const run = runFolder();
  if (!run) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), `morvel-${key}-`));
    await make(folder);
    return { folder, shared: false };
  }
  const folder = path.join(run, key);
  const done = path.join(folder, ".built");
  const lock = `${folder}.lock`;
  for (;;) {
    if (fs.existsSync(done)) return { folder, shared: true };
    try {
      fs.mkdirSync(lock);
    } catch {
      // Another process builds it; a builder that died leaves its lock behind.
      let owner = 0;
      try {
        owner = Number(fs.readFileSync(path.join(lock, "pid"), "utf8"));
      } catch {
        // not written yet, or the lock is gone
      }
      if (owner && !alive(owner)) fs.rmSync(lock, { recursive: true, force: true });
      else await new Promise((resolve) => setTimeout(resolve, 100));
      continue;
    }
    try {
      fs.writeFileSync(path.join(lock, "pid"), String(process.pid));
      fs.rmSync(folder, { recursive: true, force: true });
      await make(folder);
      fs.writeFileSync(done, "");
      return { folder, shared: true };
    } finally {
      fs.rmSync(lock, { recursive: true, force: true });
    }
  }
}
