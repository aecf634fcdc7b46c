/**
 * Store storage figures under Node with an in-memory database:
 * applying changes with the timestamp index, bucket fingerprints over a
 * large index, and a page query with its patch computation.
 * Run: npx tsx bench/store-storage.ts
 */
import { applyMessages, type TimestampedChange } from "../web/store/timestamps/applyChanges";
import type { DbSchema } from "../web/store/types/dbSchema";
import { createId, idToIdBytes, type Id } from "../web/store/types/id";
import { createQueryRowsCache } from "../web/store/sql/query";
import { createRandomBytes } from "../web/store/types/random";
import { getOrThrow } from "../web/store/types/result";
import { applyDbSchema, createQuarantineTable, createStoreTables } from "../web/store/worker/schemaUpkeep";
import { serializeQuery } from "../web/store/sql/serializedQuery";
import { sqlStatement } from "../web/store/sql/sql";
import { openMemoryDatabase } from "../web/store/sql/sqlDatabase.testing";
import type { Counter, Millis, NodeId, Timestamp } from "../web/store/timestamps/timestamp";
import { createTimestampIndex } from "../web/store/timestamps/timestampIndex";
import { recordTimestamps } from "../web/store/timestamps/timestampRecording";
import { timestampToBytes } from "../web/store/timestamps/timestamp";

const randomBytes = createRandomBytes();
const nodeId = "0123456789abcdef" as NodeId;
const stamp = (millis: number, counter = 0): Timestamp => ({ millis: millis as Millis, counter: counter as Counter, nodeId });

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const time = (run: () => void) => {
  const started = performance.now();
  run();
  return performance.now() - started;
};
const ms = (value: number) => `${value.toFixed(2)} ms`;

const columns = ["c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"];
const dbSchema: DbSchema = { tables: { items: new Set(columns) }, indexes: [] };

const openStore = async () => {
  const sqlite = await openMemoryDatabase();
  const ownerId = createId(randomBytes);
  getOrThrow(
    createStoreTables(sqlite, { id: ownerId, encryptionKey: randomBytes.create(32), writeKey: randomBytes.create(16) }, stamp(0)),
  );
  getOrThrow(applyDbSchema(sqlite, dbSchema));
  getOrThrow(createQuarantineTable(sqlite));
  const timestampIndex = createTimestampIndex({ sqlite, random: { next: Math.random }, onStorageError: (error) => { throw error; } });
  return { sqlite, ownerId, timestampIndex };
};

const applyBench = async () => {
  const { sqlite, ownerId, timestampIndex } = await openStore();
  const runs: number[] = [];
  let millis = 1_700_000_000_000;
  for (let run = 0; run < 7; run++) {
    const batch: TimestampedChange[] = Array.from({ length: 1000 }, (_, index) => ({
      timestamp: stamp(millis, index),
      change: {
        table: "items",
        id: createId(randomBytes),
        values: { c1: `text ${index}`, c2: index, c3: index * 1.5, c4: null, c5: "more text" } as never,
        isInsert: false,
        isDelete: null,
      },
    }));
    millis += 1;
    runs.push(time(() => getOrThrow(sqlite.transaction(() => applyMessages({ sqlite, timestampIndex, dbSchema }, ownerId, batch)))));
  }
  console.log(`apply 1,000 changes of 5 cells (+ updatedAt) with the index: median ${ms(median(runs))}, first ${ms(runs[0]!)} (aim < 500 ms)`);
};

const fingerprintBench = async () => {
  const { sqlite, ownerId, timestampIndex } = await openStore();
  const owner = idToIdBytes(ownerId as Id);
  const size = 100_000;
  const filled = time(() => {
    for (let start = 0; start < size; start += 10_000) {
      getOrThrow(
        sqlite.transaction(() => {
          const first = timestampToBytes(stamp(1_700_000_000_000 + start));
          const recorder = getOrThrow(recordTimestamps(sqlite, timestampIndex, owner, first));
          for (let index = start; index < start + 10_000; index++) {
            getOrThrow(recorder.record(timestampToBytes(stamp(1_700_000_000_000 + index))));
          }
          return recorder.finish();
        }),
      );
    }
  });
  console.log(`recording ${size.toLocaleString("en-US")} timestamps in order: ${ms(filled)}`);
  const levels = getOrThrow(sqlite.exec(sqlStatement`select l, count(*) as n from darvo_timestamp group by l order by l`)).rows;
  console.log(`  nodes per level: ${levels.map((row) => `${String(row["l"])}:${String(row["n"])}`).join(" ")}`);

  const runs: number[] = [];
  for (let run = 0; run < 21; run++) {
    const begin = Math.floor(Math.random() * 1000);
    const end = size - Math.floor(Math.random() * 1000);
    const positions = Array.from({ length: 16 }, (_, k) => begin + Math.floor(((end - begin) * (k + 1)) / 16));
    runs.push(time(() => timestampIndex.fingerprintRanges(owner, positions)));
  }
  console.log(`16 bucket fingerprints over ${size.toLocaleString("en-US")} timestamps: median ${ms(median(runs))}, first ${ms(runs[0]!)} (aim < 20 ms)`);
  const sizes: number[] = [];
  for (let run = 0; run < 21; run++) sizes.push(time(() => timestampIndex.getSize(owner)));
  console.log(`  getSize: median ${ms(median(sizes))}`);
  const inserts: number[] = [];
  for (let run = 0; run < 21; run++) {
    const t = timestampToBytes(stamp(1_700_000_000_000 + Math.floor(Math.random() * size), 1 + run));
    inserts.push(time(() => getOrThrow(timestampIndex.insertTimestamp(owner, t, "insert"))));
  }
  console.log(`  one insertion in the middle: median ${ms(median(inserts))}`);
};

const queryBench = async () => {
  const { sqlite, ownerId } = await openStore();
  getOrThrow(
    sqlite.transaction(() => {
      for (let index = 0; index < 1000; index++) {
        getOrThrow(
          sqlite.exec(sqlStatement.prepared`
            insert into items (id, ownerId, createdAt, c1, c2, c3, c4, c5, c6, c7, c8, c9)
            values (${createId(randomBytes)}, ${ownerId}, ${new Date().toISOString()}, ${`title ${index}`}, ${index},
              ${index / 3}, ${"a longer description text"}, ${null}, ${index % 7}, ${"x"}, ${randomBytes.create(8)}, ${1})`),
        );
      }
      return { ok: true as const, value: undefined };
    }),
  );
  const cache = createQueryRowsCache(sqlite);
  const query = serializeQuery("select id, c1, c2, c3, c4, c5, c6, c7, c8, c9 from items where isDeleted is not 1 order by c2", []);
  const first = time(() => getOrThrow(cache.runQueries("tab", [query])));
  const unchanged: number[] = [];
  const oneChanged: number[] = [];
  for (let run = 0; run < 21; run++) {
    unchanged.push(time(() => getOrThrow(cache.runQueries("tab", [query]))));
    getOrThrow(sqlite.exec(sqlStatement`update items set c1 = ${`run ${run}`} where c2 = ${run * 10}`));
    oneChanged.push(time(() => getOrThrow(cache.runQueries("tab", [query]))));
  }
  console.log(`query of 1,000 rows x 10 columns with patches: first ${ms(first)}, unchanged median ${ms(median(unchanged))}, one row changed median ${ms(median(oneChanged))}`);
};

await applyBench();
await fingerprintBench();
await queryBench();
