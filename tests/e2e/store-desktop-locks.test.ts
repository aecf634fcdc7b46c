/**
 * Another SQLite program beside the running program, in the real window under
 * Xvfb: the sqlite3 program finds the database locked (read-write and
 * read-only) and so cannot checkpoint and remove the log under Morvel; two
 * recipes added afterwards are there after a quit and a restart. Started while
 * another program holds the file, Morvel says why it cannot open it, and opens
 * it on "Try Again" once that program has let go. A second worker of the page
 * can neither release nor take the store's locks, and the locks it takes of
 * its own end when it does; asking for many reads at once, it gets one answer
 * until it gives back that answer's receipt; flooding the file route with large
 * writes, on its connection or with none, it leaves the program's memory bounded,
 * and the store saves on.
 */
import { execFile, spawn } from "node:child_process";
import { createInterface } from "node:readline";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { PROBE, findWindow, launch, pagePrelude, pageSteps, scriptFile, shot, sleep, startDisplay, until, xdotool, type Display } from "./host/harness";
import { startPageDriver } from "./host/pageDriver";
import { hostPid, sample } from "./host-faults/processes";

const exec = promisify(execFile);
let display: Display;
beforeAll(async () => {
  display = await startDisplay({ windowManager: true });
});
afterAll(async () => {
  await display?.stop();
});

/** What the sqlite3 program prints (its errors too), and whether it succeeded. */
const sqlite = async (...args: string[]) => {
  try {
    const { stdout, stderr } = await exec("sqlite3", args, { timeout: 30_000 });
    return { ok: true, out: (stdout + stderr).trim() };
  } catch (error) {
    const e = error as { stdout?: string; stderr?: string };
    return { ok: false, out: `${e.stdout ?? ""}${e.stderr ?? ""}`.trim() };
  }
};

// Shows the recipe count once the library is on screen; on F9 adds two recipes
// and reports once the screen counts them (so they are committed).
const script = `(async () => {
  ${pagePrelude}
  try {
    const count = () => document.querySelector('[data-slot="recipe-count"]')?.textContent.trim();
    await find(() => count() && byText("button", "Add Recipe"), 60000);
    emit("locks://shown", count());
    await new Promise((resolve) => addEventListener("keydown", (e) => e.key === "F9" && resolve(), { once: false }));
    byText("button", "Add Recipe").click();
    await find(() => count() === "1 recipe");
    byText("button", "Add Recipe").click();
    await find(() => count() === "2 recipes");
    emit("locks://added", count());
  } catch (error) {
    emit("locks://failed", String(error) + " " + errors.join("; "));
  }
})();`;

// What a worker of the page can do on the store's folder, as the store's worker does:
// a synchronous call naming a connection (or none), and a connection of its own.
const workerCalls = `
  const call = (connection, file, query, body) => {
    const x = new XMLHttpRequest();
    x.open("POST", "morvel-app://localhost/db/Darvo/" + file + "?" + query, false);
    x.setRequestHeader("X-Morvel-Db", "1");
    if (connection) x.setRequestHeader("X-Morvel-Db-Connection", connection);
    x.send(body ?? null);
    return x.status + " " + x.responseText;
  };
  const connect = async () => {
    const answer = await fetch("morvel-app://localhost/db/Darvo/?op=connect", { method: "POST", headers: { "X-Morvel-Db": "1" } });
    if (!answer.ok) return "";
    self.held = answer.body.getReader();
    let token = "";
    while (token.length < 32) token += new TextDecoder().decode((await self.held.read()).value);
    return token;
  };`;

const quit = async (program: ReturnType<typeof launch>) => {
  const id = await findWindow(display);
  await xdotool(display, "windowactivate", "--sync", id);
  await xdotool(display, "key", "--clearmodifiers", "ctrl+q");
  expect(await Promise.race([program.exit, sleep(20_000).then(() => "still running")])).toBe(0);
};

describe("the database file beside another SQLite program", () => {
  test("the sqlite3 program finds it locked while Morvel runs; nothing Morvel commits afterwards is lost", async () => {
    const file = scriptFile(display, script);
    const db = path.join(display.home, ".local/share/app.morvel.desktop/Darvo/darvo1.db");

    const first = launch(display, PROBE, ["--script", file]);
    try {
      const step = pageSteps(first, "locks://failed");
      expect(await step("locks://shown", 90_000)).toBe("0 recipes");
      for (const flags of [[], ["-readonly"]]) {
        const seen = await sqlite(...flags, db, "select count(*) from recipes");
        expect(seen, `sqlite3 ${flags.join(" ")}`).toMatchObject({ ok: false });
        expect(seen.out).toContain("database is locked");
      }
      expect(fs.existsSync(`${db}-wal`)).toBe(true);

      await xdotool(display, "windowactivate", "--sync", await findWindow(display));
      await xdotool(display, "key", "--clearmodifiers", "F9");
      expect(await step("locks://added", 60_000)).toBe("2 recipes");
      await quit(first);
    } finally {
      await first.stop();
    }
    // Once Morvel has ended the file is anyone's again.
    expect(await sqlite(db, "select count(*) from recipes")).toEqual({ ok: true, out: "2" });

    const second = launch(display, PROBE, ["--script", file]);
    try {
      expect(await pageSteps(second, "locks://failed")("locks://shown", 90_000)).toBe("2 recipes");
    } finally {
      await second.stop();
    }
  });

  test("started while another program holds the file, it says so, and Try Again opens it once that program let go", async () => {
    const db = path.join(display.home, ".local/share/app.morvel.desktop/Darvo/darvo1.db");
    expect(fs.existsSync(db)).toBe(true);
    // A writer's POSIX locks, as the sqlite3 program takes them, held until its input closes.
    const holder = spawn("python3", ["-c", [
      "import fcntl, os, sys",
      `fd = os.open(${JSON.stringify(db)}, os.O_RDWR)`,
      "fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 512, 0x40000000, 0)",
      "print('held', flush=True)",
      "sys.stdin.read()",
    ].join("\n")], { stdio: ["pipe", "pipe", "inherit"] });
    await new Promise((resolve) => createInterface({ input: holder.stdout! }).once("line", resolve));

    // Runs after every page load: reports the refusal and retries on F9, or reports the library.
    const script = `(async () => {
      ${pagePrelude}
      try {
        const count = () => document.querySelector('[data-slot="recipe-count"]')?.textContent.trim();
        const refusal = () => document.querySelector('[role="alert"]')?.textContent;
        await find(() => count() || refusal(), 60000);
        if (count()) return emit("locks://shown", count());
        emit("locks://refused", refusal());
        await new Promise((resolve) => addEventListener("keydown", (e) => e.key === "F9" && resolve()));
        byText("button", "Try Again").click();
      } catch (error) {
        emit("locks://failed", String(error) + " " + errors.join("; "));
      }
    })();`;
    const program = launch(display, PROBE, ["--script", scriptFile(display, script)]);
    try {
      const step = pageSteps(program, "locks://failed");
      const refused = String(await step("locks://refused", 90_000));
      expect(refused).toContain("Morvel could not open its database");
      expect(refused).toContain("in use by another program");
      await shot(display, await findWindow(display), "morvel-database-in-use.png", {
        pointer: [[600, 400], [620, 420], [600, 400]],
        settle: 700,
      });
      holder.stdin!.end();
      await new Promise((resolve) => holder.once("exit", resolve));
      await xdotool(display, "windowactivate", "--sync", await findWindow(display));
      await xdotool(display, "key", "--clearmodifiers", "F9");
      expect(await step("locks://shown", 90_000)).toBe("2 recipes");
    } finally {
      holder.kill();
      await program.stop();
    }
  });

  test("a second worker's unlock leaves the sqlite3 program locked out; the locks a worker takes end with it", async () => {
    const db = path.join(display.home, ".local/share/app.morvel.desktop/Darvo/darvo1.db");
    const other = path.join(path.dirname(db), "other.db");
    const driver = await startPageDriver();
    const program = launch(display, PROBE, ["--script", scriptFile(display, driver.script("page"))]);
    const locked = async (file: string) => {
      for (const flags of [[], ["-readonly"]]) {
        const seen = await sqlite(...flags, file, "select count(*) from sqlite_schema");
        if (seen.ok || !seen.out.includes("database is locked")) return `sqlite3 ${flags.join(" ")}: ${seen.out}`;
      }
      return "locked";
    };
    try {
      const page = await driver.page("page");
      const count = () => page.run<string>(`return (await d.find(() => document.querySelector('[data-slot="recipe-count"]'), 60000)).textContent.trim();`);
      const before = await count();
      // A worker of the page's own, doing what the store's worker does on the file: it
      // tries without a connection, then with one of its own.
      const steps = await page.run<Record<string, string[]>>(`
        const source = \`${workerCalls}
          onmessage = async ({ data }) => {
            if (data === "bare") {
              postMessage(["lock&level=1", "lock&level=4", "unlock&level=0"].map((q) => call("", "darvo1.db", "op=" + q)));
            } else if (data === "own") {
              const token = await connect();
              const tried = ["lock&level=1", "lock&level=4", "unlock&level=0"].map((q) => call(token, "darvo1.db", "op=" + q));
              // A file of its own, held the way the store holds its database.
              tried.push(...["write", "lock&level=1", "lock&level=4"].map((q) => call(token, "other.db", "op=" + q, new Uint8Array(0))));
              postMessage(tried);
            }
          };\`;
        window.__second = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
        const ask = (what) => new Promise((resolve) => { window.__second.onmessage = (e) => resolve(e.data); window.__second.postMessage(what); });
        return { bare: await ask("bare"), own: await ask("own") };`);
      expect(await locked(db), JSON.stringify(steps)).toBe("locked");
      expect(steps.bare!.every((answer) => answer.startsWith("403 ")), steps.bare!.join("; ")).toBe(true);
      expect(steps.own!.slice(0, 3).map((answer) => answer.split(" ")[0] + " " + answer.split(" ")[1]), steps.own!.join("; ")).toEqual(["200 busy", "500 cannot", "200 ok"]);
      expect(steps.own!.slice(3), steps.own!.join("; ")).toEqual(["200 ", "200 ok", "200 ok"]);
      expect(await locked(other)).toBe("locked");

      // The store goes on as before.
      await page.run(`d.click(d.byText("button", "Add Recipe"));`);
      await until(async () => (await count()) !== before, 60_000);
      expect(await locked(db)).toBe("locked");

      // The worker ends: its locks go with it, the store keeps its own.
      await page.run(`window.__second.terminate();`);
      await until(async () => (await sqlite(other, "select count(*) from sqlite_schema")).ok, 30_000);
      expect(await sqlite(other, "select count(*) from sqlite_schema")).toEqual({ ok: true, out: "0" });
      expect(await locked(db)).toBe("locked");
    } finally {
      await program.stop();
      await driver.stop();
    }
  });
  test("16 writes of 100 MiB at once, and 16 posts of 100 MiB without a connection, leave memory bounded; the store saves on", async () => {
    const driver = await startPageDriver();
    const program = launch(display, PROBE, ["--script", scriptFile(display, driver.script("page"))]);
    try {
      const page = await driver.page("page");
      const host = await hostPid(program, PROBE);
      const count = () => page.run<string>(`return (await d.find(() => document.querySelector('[data-slot="recipe-count"]'), 60000)).textContent.trim();`);
      const before = await count();
      await page.run(`
        const source = \`${workerCalls}
          const batch = new Uint8Array(100 << 20);
          batch[0] = 1;
          new DataView(batch.buffer).setUint32(9, batch.length - 13, true);
          const write = (token) => {
            const headers = { "X-Morvel-Db": "1" };
            if (token) headers["X-Morvel-Db-Connection"] = token;
            return fetch("morvel-app://localhost/db/Darvo/flood.db?op=write", { method: "POST", headers, body: batch })
              .then(async (answer) => answer.status + " " + (await answer.text()), (error) => "failed " + error);
          };
          let token = "";
          onmessage = async ({ data }) => {
            token ||= await connect();
            postMessage(await Promise.all(Array.from({ length: 16 }, () => write(data === "connected" ? token : ""))));
          };\`;
        window.__flood = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));`);
      // The program's memory through a flood, sampled as it goes.
      const flood = async (kind: string) => {
        let most = sample(host).rssMiB;
        const watch = setInterval(() => (most = Math.max(most, sample(host).rssMiB)), 50);
        try {
          const answers = await page.run<string[]>(`return await new Promise((resolve) => {
            window.__flood.onmessage = (e) => resolve(e.data);
            window.__flood.postMessage(${JSON.stringify(kind)});
          });`);
          return { answers, most };
        } finally {
          clearInterval(watch);
        }
      };
      const rest = sample(host).rssMiB;
      // The store saves a new recipe while the writes flood in.
      const flooding = flood("connected");
      await page.run(`d.click(d.byText("button", "Add Recipe"));`);
      await until(async () => (await count()) !== before, 60_000);
      const connected = await flooding;
      const stranger = await flood("stranger");
      await page.run(`window.__flood.terminate();`);
      // What the flood took is given back.
      const after = await until(async () => {
        const now = sample(host).rssMiB;
        return now < rest + 64 && now;
      }, 60_000).catch(() => sample(host).rssMiB);
      console.log(`host RSS (MiB): before ${rest}, under 16 writes on a connection ${connected.most}, under 16 posts without one ${stranger.most}, after ${after}`);

      for (const answer of connected.answers) expect(answer).toMatch(/^(413 write batch larger than the limit|429 a write of this connection is already under way)/);
      expect(stranger.answers.every((answer) => answer.startsWith("403 forbidden: no open database connection")), stranger.answers.join("; ")).toBe(true);
      // WebKit carries a few bodies into the program at a time whatever the route does
      // (300 to 760 MiB of these 100 MiB bodies here, more on a slower machine); the
      // route adds at most the one write under way, read up to its limit. Holding every
      // write it was sent, it took 1,676 MiB more.
      expect(connected.most - rest).toBeLessThan(1200);
      expect(stranger.most - rest).toBeLessThan(1200);
      expect(after - rest).toBeLessThan(64);
      expect(fs.existsSync(path.join(display.home, ".local/share/app.morvel.desktop/Darvo/flood.db"))).toBe(false);
    } finally {
      await program.stop();
      await driver.stop();
    }
  });
  test("a worker asking for many reads at once gets one answer until it says it read it; the store reads on", async () => {
    const driver = await startPageDriver();
    const program = launch(display, PROBE, ["--script", scriptFile(display, driver.script("page"))]);
    try {
      const page = await driver.page("page");
      const count = () => page.run<string>(`return (await d.find(() => document.querySelector('[data-slot="recipe-count"]'), 60000)).textContent.trim();`);
      const before = await count();
      // A file of the worker's own, 16 MiB, then 24 reads of all of it at once.
      const flood = await page.run<{ answers: { status: number; size: number; text: string }[]; madeUp: string; given: string; again: string }>(`
        const source = \`${workerCalls}
          const quarter = 4 << 20;
          const ask = (token, receipt) => {
            const ranges = new DataView(new ArrayBuffer(48));
            for (let i = 0; i < 4; i++) { ranges.setBigUint64(i * 12, BigInt(i * quarter), true); ranges.setUint32(i * 12 + 8, quarter, true); }
            const headers = { "X-Morvel-Db": "1", "X-Morvel-Db-Connection": token };
            if (receipt) headers["X-Morvel-Db-Receipt"] = receipt;
            return fetch("morvel-app://localhost/db/Darvo/flood.db?op=readv", { method: "POST", headers, body: ranges.buffer }).then(async (answer) => {
              const bytes = new Uint8Array(await answer.arrayBuffer());
              return { status: answer.status, size: bytes.length, text: answer.ok ? new TextDecoder().decode(bytes.subarray(-32)) : new TextDecoder().decode(bytes) };
            });
          };
          onmessage = async () => {
            const token = await connect();
            const batch = new Uint8Array(13 + 4 * quarter);
            const head = new DataView(batch.buffer);
            batch[0] = 1;
            head.setUint32(9, 4 * quarter, true);
            call(token, "flood.db", "op=write", batch);
            const answers = await Promise.all(Array.from({ length: 24 }, () => ask(token)));
            const receipt = answers.find((a) => a.status === 200)?.text;
            const madeUp = (await ask(token, "0".repeat(32))).status;
            const given = (await ask(token, receipt)).status;
            const again = (await ask(token, receipt)).status;
            call(token, "flood.db", "op=delete");
            postMessage({ answers, madeUp, given, again });
          };\`;
        const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
        const result = await new Promise((resolve) => { worker.onmessage = (e) => resolve(e.data); worker.postMessage("go"); });
        worker.terminate();
        return result;`);
      const answered = flood.answers.filter((a) => a.status === 200);
      expect(answered.map((a) => a.size)).toEqual([4 * ((4 << 20) + 4) + 32]);
      const refused = flood.answers.filter((a) => a.status !== 200);
      expect(refused).toHaveLength(23);
      for (const a of refused) expect(`${a.status} ${a.text}`).toMatch(/^429 too many read answers not yet read/);
      // Only the receipt of the answer it read lets the next read through, once.
      expect([flood.madeUp, flood.given, flood.again]).toEqual([429, 200, 429]);

      await page.run(`d.click(d.byText("button", "Add Recipe"));`);
      await until(async () => (await count()) !== before, 60_000);
      expect(fs.existsSync(path.join(display.home, ".local/share/app.morvel.desktop/Darvo/flood.db"))).toBe(false);
    } finally {
      await program.stop();
      await driver.stop();
    }
  });
});
