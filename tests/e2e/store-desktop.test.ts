/**
 * The store inside the real desktop shell under Xvfb: the page's rows live
 * in the shell's database file store and are there again after the program
 * is started anew, from a store-only page in a probe program of its own.
 */
import fs from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { launch, startDisplay, type Display } from "./host/harness";
import { buildProbeWithPage } from "./host/pageProbe";

let display: Display;
let probe = "";

beforeAll(async () => {
  probe = await buildProbeWithPage(path.join(import.meta.dirname, "store-desktop"), "store-desktop");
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
