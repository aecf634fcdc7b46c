// Round trips to the host and bytes fetched by the search feed's queries over
// a copy of a desktop window's database, read through the worker's own block
// cache and file code as the window reads it (the host's reads done here from
// the folder): the whole feed twice (the second time shows whether the first
// stayed cached), the changed rows of the history's last 3,500 rows, the
// queries of the recipes they touched, and the pictures of 200 cards, one
// query each as the cards ask. The copy is changed by `--upgrade`
// only, which first brings its indexes to the current schema's.
//   npx tsx bench/desktop-file-feed.ts <folder holding Darvo/darvo1.db> [--upgrade]
import * as fs from "node:fs";
import * as path from "node:path";
import { loadSqliteEngine } from "../web/store/sql/SqliteDriver";
import { desktopFileStorage } from "../web/store/worker/desktopFile/DesktopFileStorage";
import type { DesktopFileTransport } from "../web/store/worker/desktopFile/DesktopFileTransport";
import { applyWriteBatch } from "../web/store/worker/desktopFile/transports.testing";
import { toDbSchema } from "../web/store/types/DbSchema";
import { idBytesToId } from "../web/store";
import { createMemoryAppDatabase } from "../web/data/memoryAppDatabase.testing";
import { changedRowsQuery, picturesQuery, recipeFeedQuery, recipeFeedRowsQuery, touchedRecipesQuery } from "../web/data/recipeQueries";
import { databaseIndexes, databaseSchema, type RecipeId } from "../web/data/schema";
import { feedParts, recipesPerAnswer, touchedRows } from "../web/data/searchIndexSync";
import { machineLoad } from "./screenBenchRuns";

const root = process.argv[2];
if (!root) throw new Error("usage: desktop-file-feed.ts <folder holding Darvo/darvo1.db> [--upgrade]");
const full = (file: string) => path.join(root, file);
const counts = { fetches: 0, bytes: 0 };
const transport: DesktopFileTransport = {
  read: (file, offset, length) => {
    counts.fetches++;
    const fd = fs.openSync(full(file), "r");
    const out = new Uint8Array(length);
    const got = fs.readSync(fd, out, 0, length, offset);
    fs.closeSync(fd);
    counts.bytes += got;
    return out.subarray(0, got);
  },
  readRanges: (file, ranges) => {
    counts.fetches++;
    const fd = fs.openSync(full(file), "r");
    const parts = ranges.map(({ offset, length }) => {
      const out = new Uint8Array(length);
      const got = fs.readSync(fd, out, 0, length, offset);
      counts.bytes += got;
      return out.subarray(0, got);
    });
    fs.closeSync(fd);
    return parts;
  },
  size: (file) => (fs.existsSync(full(file)) ? fs.statSync(full(file)).size : 0),
  exists: (file) => fs.existsSync(full(file)),
  write: (file, batch) => {
    const fd = fs.openSync(full(file), fs.existsSync(full(file)) ? "r+" : "w+");
    applyWriteBatch(fd, batch);
    fs.closeSync(fd);
  },
  remove: (file) => fs.rmSync(full(file), { force: true }),
  lock: () => true,
  unlock: () => {},
  reserved: () => false,
};
const mib = (bytes: number) => `${(bytes / 2 ** 20).toFixed(1)} MiB`;

const sqlite3 = await loadSqliteEngine();
const db = await desktopFileStorage(transport).open(sqlite3, "Darvo");
console.log(`${machineLoad()}; file ${mib(fs.statSync(full("Darvo/darvo1.db")).size)}`);
if (process.argv.includes("--upgrade")) {
  const started = performance.now();
  const wanted = toDbSchema(databaseSchema, databaseIndexes).indexes;
  const present = new Map(db.selectObjects(`select name, sql from sqlite_schema where type = 'index' and sql is not null`).map((row) => [String(row["name"]), String(row["sql"]).replace("CREATE INDEX", "create index")]));
  for (const index of wanted) {
    if (present.get(index.name) === index.sql) continue;
    if (present.has(index.name)) db.exec(`drop index "${index.name}"`);
    db.exec(index.sql);
  }
  db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  db.close();
  console.log(`indexes brought to the current schema in ${(performance.now() - started).toFixed(0)} ms: ${counts.fetches} fetches, ${mib(counts.bytes)}`);
  process.exit(0);
}

// Only to compile the application's queries to their text.
const maker = createMemoryAppDatabase().db;
const run = (query: string) => {
  const [sql, parameters] = JSON.parse(query) as [string, Array<[string, unknown]>];
  const bind = parameters.map(([kind, value]) => (kind === "b" ? Uint8Array.from((value as string).match(/../g) ?? [], (h) => parseInt(h, 16)) : value));
  return db.selectObjects(sql, bind as never);
};
const measured = <T>(what: string, body: () => T): T => {
  const before = { ...counts };
  const started = performance.now();
  const result = body();
  console.log(`${what}: ${counts.fetches - before.fetches} fetches, ${mib(counts.bytes - before.bytes)}, ${(performance.now() - started).toFixed(0)} ms`);
  return result;
};

const recipes = Number(db.selectValue(`select count(*) from recipes`));
console.log(`${recipes} recipes`);
for (const pass of [1, 2])
  measured(`whole feed, ${feedParts(recipes).length} parts, pass ${pass}`, () =>
    feedParts(recipes).reduce((rows, range) => rows + run(recipeFeedQuery(maker, range)).length, 0));
const last = Number(db.selectValue("select max(rowid) from darvo_history"));
const answer = measured("changed rows of the history's last 3,500", () => run(changedRowsQuery(maker, last - 3500, last)));
const changed = (JSON.parse(String(answer[0]?.["rows"] ?? "[]")) as Array<[string, string]>).map(
  ([table, hex]) => [table, idBytesToId(Uint8Array.from(hex.match(/../g) ?? [], (h) => parseInt(h, 16)))] as const,
);
const touched = measured(`the recipes of ${changed.length} changed rows`, () => run(touchedRecipesQuery(maker, touchedRows(changed))));
const ids = JSON.parse(String(touched[0]?.["ids"] ?? "[]")) as RecipeId[];
for (let start = 0; start < ids.length; start += recipesPerAnswer)
  measured(`touched recipes ${start + 1} to ${Math.min(ids.length, start + recipesPerAnswer)} of ${ids.length}`, () => run(recipeFeedRowsQuery(maker, ids.slice(start, start + recipesPerAnswer))));
// The first picture of every 50th recipe by title, cards spread over the
// library, found as the feed finds them (the pictures' rows stay unread).
const cards = db
  .selectObjects(
    `select (select id from images where relation = 'recipes' and relationId = r.id and isDeleted is not 1 and length("image") > 0
      order by sortOrder, createdAt limit 1) as picture from recipes r order by title`,
  )
  .filter((_, i) => i % 50 === 0)
  .flatMap((row) => (typeof row["picture"] === "string" ? [row["picture"]] : []))
  .slice(0, 200);
measured(`pictures of ${cards.length} cards, one query each`, () => cards.forEach((id) => run(picturesQuery(maker, [id as never]))));
process.exit(0);
