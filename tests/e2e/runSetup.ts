// A folder for the run, where what several test files build alike is kept (runCache.ts).
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export default function setup() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-e2e-run-"));
  process.env["MORVEL_E2E_RUN"] = folder;
  return () => fs.rmSync(folder, { recursive: true, force: true });
}
