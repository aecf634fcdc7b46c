/**
 * The store inside the real desktop shell under Xvfb: the page's rows live
 * in the shell's database file store and are there again after the program
 * is started anew. The shell embeds its page at build time, so the test
 * builds a store-only page and a probe program around it.
 */
import { execFile } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { build } from "vite";
import { ROOT, launch, startDisplay, type Display } from "./host/harness";

const run = promisify(execFile);
const pageDir = path.join(ROOT, "build/store-desktop-page");
const buildDir = path.join(ROOT, "build/store-desktop");
const probe = path.join(buildDir, "tests/host/morvel-probe");

let display: Display;

beforeAll(async () => {
  await build({
    configFile: false,
    root: path.join(import.meta.dirname, "store-desktop"),
    logLevel: "error",
    build: { outDir: pageDir, emptyOutDir: true, target: "es2022" },
    worker: { format: "es" },
  });
  await run("cmake", ["-S", ROOT, "-B", buildDir, `-DMORVEL_PAGE_DIR=${pageDir}`]);
  await run("cmake", ["--build", buildDir, "--target", "morvel-probe", "-j2"], { maxBuffer: 64 * 1024 * 1024 });
  display = await startDisplay();
}, 900_000);

afterAll(async () => {
  await display?.stop();
});

describe("the store in the desktop shell", () => {
  test("rows written by the page survive a restart of the program", async () => {
    const first = launch(display, probe);
    try {
      expect(await first.waitForEvent("store://rows", 60_000)).toEqual([]);
      expect(await first.waitForEvent("store://written", 30_000)).toEqual(["run 1"]);
    } finally {
      await first.stop();
    }
    expect(first.events.filter((event) => event.name === "store://error")).toEqual([]);

    const second = launch(display, probe);
    try {
      expect(await second.waitForEvent("store://rows", 60_000)).toEqual(["run 1"]);
      expect(await second.waitForEvent("store://written", 30_000)).toEqual(["run 1", "run 2"]);
    } finally {
      await second.stop();
    }
    expect(second.events.filter((event) => event.name === "store://error")).toEqual([]);

    // A real file in the store's folder of the user's data directory, not a web view storage.
    const files = fs.readdirSync(display.home, { recursive: true }).map(String);
    expect(files.filter((file) => file.endsWith(`${path.sep}Darvo${path.sep}darvo1.db`))).toHaveLength(1);
  });
});
