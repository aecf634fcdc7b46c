/**
 * The largest write request the store's worker sends the window's database route:
 * one per sync of a file, that is one transaction's log frames, or a checkpoint's
 * pages. Runs the store's own change path (history, timestamp index) over the
 * desktop file VFS in Node, with the write-ahead log and full sync as the worker
 * opens its file, and prints the largest batch of each kind of work: edits, the
 * largest single write the page may make, imported recipes with pictures (many
 * transactions, so checkpoints too), a received message of the largest size the
 * relay protocol carries stored whole, a month sent to a grocery list, and
 * starting fresh.
 * Run: npx tsx bench/desktop-file-batches.ts [recipes]
 */
import * as fs from "node:fs";
import * as os from "node:os";
import * as path from "node:path";
import { applyMessages, type TimestampedChange } from "../web/store/timestamps/ApplyChanges";
import type { DbSchema } from "../web/store/types/DbSchema";
import { createId } from "../web/store/types/Id";
import { createRandomBytes } from "../web/store/types/Random";
import { getOrThrow } from "../web/store/types/Result";
import { applyDbSchema, createQuarantineTable, createStoreTables, dropAllTables } from "../web/store/worker/SchemaUpkeep";
import { openSqlDatabase } from "../web/store/sql/SqlDatabase";
import { silentLogger } from "../web/store/sql/SqlDatabase.testing";
import { createSqliteDriver } from "../web/store/sql/SqliteDriver";
import type { Counter, Millis, NodeId, Timestamp } from "../web/store/timestamps/Timestamp";
import { createTimestampIndex } from "../web/store/timestamps/TimestampIndex";
import { maxMutationSize } from "../web/store/types/MutationSize";
import { defaultTotalMaxSize } from "../web/store/sync/ProtocolMessageBuilder";
import { desktopFileStorage } from "../web/store/worker/desktopFile";
import type { DesktopFileTransport } from "../web/store/worker/desktopFile/DesktopFileTransport";
import { applyWriteBatch } from "../web/store/worker/desktopFile/transports.testing";

const recipes = Number(process.argv[2] ?? 1000);
const root = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-batches-"));
const full = (file: string) => path.join(root, file);
/** The largest batch per file since the last `take`. */
let largest = new Map<string, number>();
const take = () => {
  const seen = largest;
  largest = new Map();
  return seen;
};
const transport: DesktopFileTransport = {
  read: (file, offset, length) => {
    if (!fs.existsSync(full(file))) return new Uint8Array(0);
    const fd = fs.openSync(full(file), "r");
    const out = new Uint8Array(length);
    const got = fs.readSync(fd, out, 0, length, offset);
    fs.closeSync(fd);
    return out.subarray(0, got);
  },
  size: (file) => (fs.existsSync(full(file)) ? fs.statSync(full(file)).size : 0),
  exists: (file) => fs.existsSync(full(file)),
  write: (file, batch) => {
    largest.set(file, Math.max(largest.get(file) ?? 0, batch.length));
    fs.mkdirSync(path.dirname(full(file)), { recursive: true });
    const fd = fs.openSync(full(file), fs.existsSync(full(file)) ? "r+" : "w+");
    applyWriteBatch(fd, batch);
    fs.closeSync(fd);
  },
  remove: (file) => fs.rmSync(full(file), { force: true }),
  lock: () => true,
  unlock: () => {},
  reserved: () => false,
};

const randomBytes = createRandomBytes();
const nodeId = "0123456789abcdef" as NodeId;
let millis = 1_700_000_000_000;
const stamp = (counter = 0): Timestamp => ({ millis: millis as Millis, counter: counter as Counter, nodeId });
const text = (bytes: number) => "Stir the sauce until it thickens, then season. ".repeat(Math.ceil(bytes / 48)).slice(0, bytes);
const picture = (bytes: number) => `data:image/jpeg;base64,${Buffer.from(randomBytes.create(Math.floor((bytes * 3) / 4))).toString("base64")}`;

const dbSchema: DbSchema = {
  tables: {
    recipes: new Set(["title", "description", "method", "rating", "cookTime", "prepTime", "totalTime", "url"]),
    ingredients: new Set(["recipeId", "item", "sortOrder"]),
    recipeTags: new Set(["recipeId", "tag"]),
    images: new Set(["relation", "relationId", "image", "sortOrder"]),
    groceryItems: new Set(["groceryListId", "item", "normalizedItem", "aisle", "checked"]),
  },
  indexes: [],
};

const sqlite = getOrThrow(await openSqlDatabase(() => createSqliteDriver("Darvo", { memory: false, storage: desktopFileStorage(transport) }), silentLogger));
const ownerId = createId(randomBytes);
getOrThrow(sqlite.transaction(() => createStoreTables(sqlite, { id: ownerId, encryptionKey: randomBytes.create(32), writeKey: randomBytes.create(16) }, stamp())));
getOrThrow(sqlite.transaction(() => applyDbSchema(sqlite, dbSchema)));
getOrThrow(sqlite.transaction(() => createQuarantineTable(sqlite)));
const timestampIndex = createTimestampIndex({ sqlite, random: { next: Math.random }, onStorageError: (error) => { throw error; } });

type Values = Record<string, string | number | null>;
/** One transaction of changes, as the worker applies a page's batch or a slice of received changes. */
const commit = (changes: ReadonlyArray<{ table: string; id?: string; values: Values }>) => {
  millis += 1000;
  const messages: TimestampedChange[] = changes.map(({ table, id, values }, index) => ({
    timestamp: stamp(index),
    change: { table, id: (id ?? createId(randomBytes)) as never, values: values as never, isInsert: !id, isDelete: null },
  }));
  getOrThrow(sqlite.transaction(() => applyMessages({ sqlite, timestampIndex, dbSchema }, ownerId, messages)));
};
const recipe = (method: number, lines: number, tags: number) => {
  const recipeId = createId(randomBytes);
  return {
    recipeId,
    changes: [
      { table: "recipes", id: undefined, values: { title: "Braised short ribs with polenta", description: text(300), method: text(method), rating: 8, cookTime: "3 hours", prepTime: "30 min", totalTime: null, url: null } },
      ...Array.from({ length: lines }, (_, i) => ({ table: "ingredients", values: { recipeId, item: `${i + 1} cups ${text(40)}`, sortOrder: i } })),
      ...Array.from({ length: tags }, (_, i) => ({ table: "recipeTags", values: { recipeId, tag: `tag ${i}` } })),
    ],
  };
};

const mib = (bytes: number | undefined) => `${((bytes ?? 0) / 1048576).toFixed(2)} MiB`;
const report = (name: string) => {
  const seen = take();
  console.log(`${name.padEnd(62)} log ${mib(seen.get("Darvo/darvo1.db-wal")).padStart(10)}   file ${mib(seen.get("Darvo/darvo1.db")).padStart(10)}`);
  return Math.max(0, ...seen.values());
};

let worst = 0;
take();
commit([{ table: "recipes", id: createId(randomBytes), values: { title: "Soup" } }]);
worst = Math.max(worst, report("one edit"));

commit([{ table: "recipes", values: { title: "Long", method: text(maxMutationSize - 1024) } }]);
worst = Math.max(worst, report(`the largest single write (${Math.round(maxMutationSize / 1024)} KiB)`));

for (let i = 0; i < recipes; i++) {
  const { recipeId, changes } = recipe(8_000, 20, 4);
  commit(changes);
  commit([{ table: "images", values: { relation: "recipes", relationId: recipeId, image: picture(400_000), sortOrder: 0 } }]);
}
worst = Math.max(worst, report(`${recipes.toLocaleString("en-US")} imported recipes with a 400 KB picture, with checkpoints`));

// A received message of the protocol's largest size, stored in one slice (the worker cuts it smaller).
commit(Array.from({ length: Math.floor(defaultTotalMaxSize / 2000) }, () => ({ table: "ingredients", values: { recipeId: "r", item: text(2000) } })));
commit(Array.from({ length: 2 }, () => ({ table: "images", values: { relation: "recipes", relationId: "r", image: picture(defaultTotalMaxSize / 2), sortOrder: 1 } })));
worst = Math.max(worst, report("a received message of 1 MB stored whole (small rows, then pictures)"));

commit(Array.from({ length: 600 }, (_, i) => ({ table: "groceryItems", values: { groceryListId: "g", item: `${i} cups flour`, normalizedItem: "flour", aisle: 3, checked: 0 } })));
worst = Math.max(worst, report("a month of plans sent to a grocery list (600 items)"));

getOrThrow(sqlite.exec({ sql: "pragma wal_checkpoint(truncate);", parameters: [] }));
worst = Math.max(worst, report("a full checkpoint"));

getOrThrow(sqlite.transaction(() => dropAllTables(sqlite)));
getOrThrow(sqlite.exec({ sql: "pragma wal_checkpoint(truncate);", parameters: [] }));
worst = Math.max(worst, report("starting fresh (every table dropped), then a checkpoint"));

console.log(`database file ${mib(fs.statSync(full("Darvo/darvo1.db")).size)}; the largest request: ${mib(worst)}`);
fs.rmSync(root, { recursive: true, force: true });
