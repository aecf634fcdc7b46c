/**
 * The application's data inside the real desktop shell under Xvfb: the
 * store instance keeps its database in the shell's file store, so a recipe
 * written in one run is searchable in the next, under the same owner.
 */
import fs from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { launch, scriptFile, startDisplay, type Display } from "./host/harness";
import { buildProbeWithPage } from "./host/pageProbe";
import { checkWithSystemSqlite } from "../unit/systemSqlite";

let display: Display;
let probe = "";

beforeAll(async () => {
  probe = await buildProbeWithPage(path.join(import.meta.dirname, "data-devices"), "data-devices");
  display = await startDisplay();
}, 900_000);

afterAll(async () => {
  await display?.stop();
});

/** Runs the page's harness in the shell and emits what `body` returns as `data://done`. */
const drive = (body: string) =>
  scriptFile(
    display,
    `(async () => {
      while (!window.harness) await new Promise((resolve) => setTimeout(resolve, 20));
      const result = await (async () => { ${body} })();
      __MORVEL__.invoke("plugin:event|emit", { event: "data://done", payload: result });
    })();`,
  );

// Without a relay here, failed connections are the only errors expected.
const otherErrors = (errors: ReadonlyArray<{ type?: string }>) =>
  errors.filter((error) => !String(error.type).startsWith("WebSocket"));

describe("application data in the desktop shell", () => {
  test("a recipe written in one run is found by the search in the next", async () => {
    const first = launch(display, probe, [
      "--script",
      drive(`
        const owner = await harness.owner();
        const id = harness.createRecipe("Shell soup");
        harness.addPicture(id, "data:image/jpeg;base64,/9j/4AAQ");
        await harness.waitForRecipe("Shell soup");
        return { owner: owner.id, id, errors: harness.errors() };`),
    ]);
    let written: { owner: string; id: string; errors: { type?: string }[] };
    try {
      written = (await first.waitForEvent("data://done", 90_000)) as typeof written;
    } finally {
      await first.stop();
    }
    expect(otherErrors(written.errors)).toEqual([]);

    const second = launch(display, probe, [
      "--script",
      drive(`
        const owner = await harness.owner();
        const id = await harness.waitForRecipe("Shell soup");
        return { owner: owner.id, id, titles: harness.titles(), errors: harness.errors() };`),
    ]);
    try {
      const found = (await second.waitForEvent("data://done", 90_000)) as typeof written & { titles: string[] };
      expect(found).toMatchObject({ owner: written.owner, id: written.id, titles: ["Shell soup"] });
      expect(otherErrors(found.errors)).toEqual([]);
    } finally {
      await second.stop();
    }

    // The database is a file of the shell's store, not the web view's storage.
    const files = fs.readdirSync(display.home, { recursive: true }).map(String);
    const databases = files.filter((file) => file.endsWith(`${path.sep}Darvo${path.sep}darvo1.db`));
    expect(databases).toHaveLength(1);

    // Once the program has quit, the system's own sqlite3 (older than the page's) checks the
    // file and changes every table of it.
    const check = checkWithSystemSqlite(path.join(display.home, databases[0]!));
    const everyTable = Object.fromEntries(Object.keys(check.changes).map((table) => [table, "inserted 1, deleted 1"]));
    expect(check).toEqual({ version: check.version, integrity: "ok", changes: everyTable });
    expect(Object.keys(check.changes)).toEqual(expect.arrayContaining(["images", "recipes", "darvo_history"]));
  });
});
