import { execFileSync } from "node:child_process";
import * as fs from "node:fs";
import * as os from "node:os";
import * as path from "node:path";
import { afterAll, describe, expect, test, vi } from "vitest";
import { loadSqliteEngine } from "../../sql/SqliteDriver";
import { BufferedFile } from "./BufferedFile";
import { desktopFileStorage } from "./DesktopFileStorage";
import { decodeRangeAnswer, encodeRanges, splitReceipt, type DesktopFileTransport } from "./DesktopFileTransport";
import { applyOps, encodeWriteBatch } from "./WriteBatch";
import { applyWriteBatch, readOnlyTransport } from "./transports.testing";

/**
 * The shell's endpoint over a folder, with the same batch format; counts the
 * requests and keeps each file's lock level. `busy` says whether another
 * program is in the way of a lock.
 */
const folderTransport = (root: string, busy: (level: number) => boolean = () => false) => {
  const counts = { read: 0, write: 0, other: 0, lock: 0, pages: 0 };
  const locks = new Map<string, number>();
  const full = (file: string) => path.join(root, file);
  const transport: DesktopFileTransport = {
    read: (file, offset, length) => {
      counts.read++;
      if (!fs.existsSync(full(file))) return new Uint8Array(0);
      const fd = fs.openSync(full(file), "r");
      const out = new Uint8Array(length);
      const got = fs.readSync(fd, out, 0, length, offset);
      fs.closeSync(fd);
      counts.pages += Math.ceil(got / 8192);
      return out.subarray(0, got);
    },
    readRanges: (file, ranges) => {
      counts.read++;
      const fd = fs.openSync(full(file), "r");
      const parts = ranges.map(({ offset, length }) => {
        const out = new Uint8Array(length);
        return out.subarray(0, fs.readSync(fd, out, 0, length, offset));
      });
      fs.closeSync(fd);
      counts.pages += parts.reduce((n, part) => n + Math.ceil(part.length / 8192), 0);
      return parts;
    },
    size: (file) => (counts.other++, fs.existsSync(full(file)) ? fs.statSync(full(file)).size : 0),
    exists: (file) => (counts.other++, fs.existsSync(full(file))),
    write: (file, batch) => {
      counts.write++;
      fs.mkdirSync(path.dirname(full(file)), { recursive: true });
      const fd = fs.openSync(full(file), fs.existsSync(full(file)) ? "r+" : "w+");
      applyWriteBatch(fd, batch);
      fs.fsyncSync(fd);
      fs.closeSync(fd);
    },
    remove: (file) => (counts.other++, fs.rmSync(full(file), { force: true })),
    lock: (file, level) => {
      counts.lock++;
      // As the shell: a lock never makes a file.
      if (!fs.existsSync(full(file))) throw new Error(`cannot lock ${file}: no such file`);
      if (busy(level)) return false;
      locks.set(file, level);
      return true;
    },
    unlock: (file, level) => (counts.lock++, locks.set(file, level)),
    reserved: () => false,
  };
  return { transport, counts, locks };
};

const root = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-desktop-file-"));
const { transport, counts, locks } = folderTransport(root);
afterAll(() => fs.rmSync(root, { recursive: true, force: true }));

describe("desktop file storage", () => {
  test("rows of one transaction survive closing, and the file is plain SQLite", async () => {
    const sqlite3 = await loadSqliteEngine();
    // Noting a start's reads would add a file and a request of its own.
    const storage = desktopFileStorage(transport, { startReadsMs: 0 });
    const db = await storage.open(sqlite3, "Darvo");
    // Held from the opening on, so no other program can take the file over.
    expect(locks.get("Darvo/darvo1.db")).toBe(4);
    const lockCalls = counts.lock;
    db.exec("create table recipe (id integer primary key, title text not null) strict");
    const writesBefore = counts.write;
    db.transaction((tx) => {
      for (let i = 0; i < 1000; i++) tx.exec({ sql: "insert into recipe (title) values (?)", bind: [`Soup ${i}`] });
    });
    // A commit appends to the log and syncs it once.
    expect(counts.write - writesBefore).toBe(1);

    // What is on disk right after the commit is whole: a crash here loses nothing.
    const crashed = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-crashed-"));
    for (const name of fs.readdirSync(path.join(root, "Darvo")))
      fs.copyFileSync(path.join(root, "Darvo", name), path.join(crashed, name));
    const recovered = execFileSync("sqlite3", [path.join(crashed, "darvo1.db"), "select count(*) from recipe;"]);
    expect(recovered.toString().trim()).toBe("1000");
    fs.rmSync(crashed, { recursive: true, force: true });

    const before = { ...counts };
    db.exec("insert into recipe (title) values ('one more')");
    expect(counts.write - before.write).toBe(1);
    expect(counts.read - before.read).toBe(0);
    expect(counts.other - before.other).toBe(0);
    expect(counts.lock).toBe(lockCalls);

    expect(() =>
      db.transaction((tx) => {
        tx.exec("insert into recipe (title) values ('rolled back')");
        throw new Error("stop");
      }),
    ).toThrow("stop");
    db.close();
    expect(locks.get("Darvo/darvo1.db")).toBe(0);

    const again = await storage.open(sqlite3, "Darvo");
    expect(again.selectValue("select count(*) from recipe")).toBe(1001);
    expect(again.selectValue("pragma integrity_check")).toBe("ok");
    again.close();

    const file = path.join(root, "Darvo", "darvo1.db");
    expect(fs.readdirSync(path.join(root, "Darvo"))).toEqual(["darvo1.db"]);
    const cli = execFileSync("sqlite3", [file, "select count(*) from recipe; pragma integrity_check;"]).toString();
    expect(cli.trim().split("\n")).toEqual(["1001", "ok"]);
  });

  test("the opening waits while another program holds the file, and says so when it does not let go", async () => {
    const sqlite3 = await loadSqliteEngine();
    // The wait that ends in an opening is long, so a slow machine's attempts cannot outlast it.
    const cases = [
      { busyLocks: 3, busyWaitMs: 60_000, outcome: "opens" },
      { busyLocks: Infinity, busyWaitMs: 300, outcome: "in use by another program" },
    ] as const;
    for (const { busyLocks, busyWaitMs, outcome } of cases) {
      let refused = 0;
      const held = folderTransport(root, () => refused++ < busyLocks);
      const opening = desktopFileStorage(held.transport, { busyWaitMs }).open(sqlite3, "Darvo");
      if (outcome === "opens") {
        const db = await opening;
        expect(db.selectValue("select count(*) from recipe")).toBe(1001);
        expect(held.locks.get("Darvo/darvo1.db")).toBe(4);
        db.close();
      } else {
        await expect(opening).rejects.toThrow(outcome);
        expect(held.locks.get("Darvo/darvo1.db") ?? 0).toBe(0);
      }
    }
  });

  /** Two tables written turn about, so their pages interleave in the file; a third of the first table's rows run over onto three overflow pages. */
  const scatteredDatabase = async (folder: string) => {
    const sqlite3 = await loadSqliteEngine();
    const built = await desktopFileStorage(folderTransport(folder).transport, { startReadsMs: 0 }).open(sqlite3, "Darvo");
    built.exec(`create table a (id text primary key, body text) without rowid; create table b (id integer primary key, body text);`);
    for (let round = 0; round < 60; round++)
      built.transaction((tx) => {
        for (let i = 0; i < 50; i++) {
          const n = round * 50 + i;
          tx.exec({ sql: "insert into a values (?, ?)", bind: [`key-${(n * 7919) % 3000}`, "x".repeat(n % 3 === 0 ? 20_000 : 300)] });
          tx.exec({ sql: "insert into b (body) values (?)", bind: ["y".repeat(400)] });
        }
      });
    const tablePages = Number(built.selectValue(`select count(*) from dbstat where name = 'a'`));
    built.close();
    return { sqlite3, tablePages };
  };

  test("a walk through a table's scattered pages fetches them in batches, a lookup only its way", async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-scattered-"));
    const { sqlite3, tablePages } = await scatteredDatabase(folder);

    const cold = async (ranges: boolean, sql: string) => {
      const { transport: all, counts } = folderTransport(folder);
      const { readRanges: _, ...single } = all;
      const db = await desktopFileStorage(ranges ? all : single, { startReadsMs: 0 }).open(sqlite3, "Darvo");
      const before = { ...counts };
      const answer = db.selectValue(sql);
      db.close();
      return { answer, fetches: counts.read - before.read, pages: counts.pages - before.pages };
    };
    const walk = `select sum(length(body)) from a`;
    const lookup = `select length(body) from a where id = 'key-0'`;
    const [walkedInBatches, walkedAlone, lookedUp, lookedUpAlone] = [
      await cold(true, walk),
      await cold(false, walk),
      await cold(true, lookup),
      await cold(false, lookup),
    ];
    fs.rmSync(folder, { recursive: true, force: true });
    expect(tablePages).toBeGreaterThan(500);
    expect(walkedInBatches.answer).toBe(walkedAlone.answer);
    expect(walkedAlone.fetches).toBeGreaterThan(tablePages / 2);
    expect(walkedInBatches.fetches).toBeLessThan(tablePages / 10);
    // The walk fetches no page it does not read.
    expect(walkedInBatches.pages).toBeLessThanOrEqual(walkedAlone.pages);
    // A lookup reads a few whole rows on its way, each row's chain of pages in one request.
    expect(lookedUp.answer).toBe(lookedUpAlone.answer);
    expect(lookedUp.fetches).toBeLessThan(lookedUpAlone.fetches);
    expect(lookedUp.pages).toBeLessThanOrEqual(2 * lookedUpAlone.pages);
  });

  test("a start fetches at once, in a few requests, the blocks the start before it read first", async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-start-reads-"));
    const { sqlite3 } = await scatteredDatabase(folder);
    // Rows looked up one by one, all over the file: a round trip or more each.
    const lookUp = (db: Awaited<ReturnType<ReturnType<typeof desktopFileStorage>["open"]>>) => {
      let total = 0;
      for (let i = 0; i < 40; i++) total += Number(db.selectValue("select length(body) from a where id = ?", [`key-${(i * 73) % 3000}`]));
      return total;
    };
    const start = async (startReadsMs: number) => {
      const { transport: endpoint, counts } = folderTransport(folder);
      const db = await desktopFileStorage(endpoint, { startReadsMs }).open(sqlite3, "Darvo");
      const opening = counts.read;
      const answer = lookUp(db);
      return { db, answer, opening, lookingUp: counts.read - opening };
    };
    const noted = await start(50);
    await vi.waitFor(() => expect(fs.existsSync(path.join(folder, "Darvo/darvo1.db-reads"))).toBe(true));
    noted.db.close();
    const [withList, without] = [await start(60_000), await start(0)];
    withList.db.close();
    without.db.close();
    fs.rmSync(folder, { recursive: true, force: true });
    expect(withList.answer).toBe(noted.answer);
    expect(without.lookingUp).toBeGreaterThan(20);
    expect(withList.lookingUp).toBe(0);
    // The list, then its blocks: a request or two more at the opening.
    expect(withList.opening - without.opening).toBeLessThanOrEqual(3);
  });

  test("a log left long by a large write is written into the file and emptied once a start's first moments are over", async () => {
    const sqlite3 = await loadSqliteEngine();
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-long-log-"));
    const writer = await desktopFileStorage(folderTransport(folder).transport, { startReadsMs: 0 }).open(sqlite3, "Darvo");
    writer.exec("create table photo (id integer primary key, data blob)");
    writer.transaction((tx) => {
      for (let i = 0; i < 2500; i++) tx.exec({ sql: "insert into photo (data) values (randomblob(8000))" });
    });
    // As the program leaves it: killed, not closed, the log still holding the write.
    const left = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-long-log-left-"));
    fs.cpSync(path.join(folder, "Darvo"), path.join(left, "Darvo"), { recursive: true });
    writer.close();
    const log = path.join(left, "Darvo/darvo1.db-wal");
    expect(fs.statSync(log).size).toBeGreaterThan(16 * 1024 * 1024);

    const started = await desktopFileStorage(folderTransport(left).transport, { startReadsMs: 50 }).open(sqlite3, "Darvo");
    await vi.waitFor(() => expect(fs.statSync(log).size).toBe(0), { timeout: 30_000 });
    expect(started.selectValue("select count(*) from photo")).toBe(2500);
    started.close();
    const again = folderTransport(left);
    const reopened = await desktopFileStorage(again.transport, { startReadsMs: 0 }).open(sqlite3, "Darvo");
    expect([reopened.selectValue("select count(*) from photo"), reopened.selectValue("pragma integrity_check")]).toEqual([2500, "ok"]);
    reopened.close();
    fs.rmSync(folder, { recursive: true, force: true });
    fs.rmSync(left, { recursive: true, force: true });
  });

  test("store names that would leave the folder are refused", async () => {
    const sqlite3 = await loadSqliteEngine();
    await expect(desktopFileStorage(transport).open(sqlite3, "../x")).rejects.toThrow("Invalid store name");
  });
});

describe("buffered file", () => {
  test("reads see kept writes and truncations before and after the flush", () => {
    const { transport: t } = folderTransport(root);
    const file = new BufferedFile(t, "Buffered/file.bin", 0);
    file.write(new Uint8Array(70_000).fill(1), 0);
    file.truncate(66_000);
    file.write(Uint8Array.of(7, 8), 65_999);
    const read = (offset: number, length: number) => {
      const into = new Uint8Array(length);
      return into.subarray(0, file.read(into, offset));
    };
    expect(file.size).toBe(66_001);
    expect([...read(65_997, 10)]).toEqual([1, 1, 7, 8]);
    file.flush();
    expect(fs.statSync(path.join(root, "Buffered", "file.bin")).size).toBe(66_001);
    const fresh = new BufferedFile(t, "Buffered/file.bin", 66_001);
    const into = new Uint8Array(4);
    fresh.read(into, 65_997);
    expect([...into]).toEqual([1, 1, 7, 8]);
  });

  test("a sequential scan fetches growing runs of blocks, a repeated one none, and runs see kept writes", () => {
    const size = 8 << 20;
    const content = new Uint8Array(size).map((_, i) => (i >> 12) & 0xff);
    const reads: number[] = [];
    const memory = readOnlyTransport(size, (_file, offset, length) => (reads.push(length), content.slice(offset, offset + length)));
    const file = new BufferedFile(memory, "Scan/file.bin", size);
    file.write(Uint8Array.of(42), 5 << 20);
    const page = new Uint8Array(4096);
    const scan = () => {
      for (let offset = 0; offset < size; offset += page.length) {
        file.read(page, offset);
        expect(page[0]).toBe(offset === 5 << 20 ? 42 : (offset >> 12) & 0xff);
      }
    };
    scan();
    // 8 MiB in runs doubling from 8 KiB up to 4 MiB (1,023 blocks of 8 KiB), then the last block.
    expect(reads.map((length) => length / 8192)).toEqual([1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1]);
    scan();
    expect(reads.length).toBe(11);
  });

  test("pages scattered over a file larger than the cache stay cached when they fit in it", () => {
    // A 512 MiB file, and one 8 KiB page in every 64 KiB of it read twice: 64 MiB
    // of pages. The file holds nothing but zeros, so only the sizes asked count.
    const size = 512 << 20;
    let fetched = 0;
    const zeros = readOnlyTransport(size, (_file, offset, length) => ((fetched += 1), new Uint8Array(Math.max(0, Math.min(length, size - offset)))));
    const file = new BufferedFile(zeros, "Scattered/file.bin", size);
    const page = new Uint8Array(8192);
    const pass = () => {
      fetched = 0;
      // Every other step backwards, so no read follows on from the one before.
      for (let step = 0; step < size / 65536; step++) file.read(page, (step % 2 === 0 ? step : size / 65536 - step) * 65536);
      return fetched;
    };
    expect(pass()).toBe(size / 65536);
    expect(pass()).toBe(0);
  });

  test("ranges go to the shell as 12-byte records and come back as counted parts, a cut answer refused", () => {
    const body = encodeRanges([{ offset: 2 ** 33 + 5, length: 8192 }, { offset: 0, length: 3 }]);
    expect([...body]).toEqual([5, 0, 0, 0, 2, 0, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0]);
    const answer = Uint8Array.of(2, 0, 0, 0, 7, 8, 0, 0, 0, 0);
    expect(decodeRangeAnswer(answer, 2).map((part) => [...part])).toEqual([[7, 8], []]);
    for (const cut of [answer.subarray(0, 5), answer.subarray(0, 8)]) expect(() => decodeRangeAnswer(cut, 2)).toThrow("cut short");
    // A read's answer ends in the receipt the worker gives back once it has read it.
    const receipt = "0123456789abcdef0123456789abcdef";
    const { bytes, receipt: given } = splitReceipt(Uint8Array.of(...answer, ...new TextEncoder().encode(receipt)));
    expect({ bytes: [...bytes], given }).toEqual({ bytes: [...answer], given: receipt });
    expect(() => splitReceipt(answer)).toThrow("without its receipt");
  });

  test("a batch replays onto any block in order", () => {
    const ops = [
      { kind: "write", offset: 2, bytes: Uint8Array.of(9, 9, 9) },
      { kind: "truncate", size: 3 },
      { kind: "write", offset: 6, bytes: Uint8Array.of(5) },
    ] as const;
    const block = new Uint8Array(8).fill(1);
    applyOps(block, 0, ops);
    expect([...block]).toEqual([1, 1, 9, 0, 0, 0, 5, 0]);
    expect(encodeWriteBatch(ops).length).toBe(3 * 13 + 4);
  });
});
