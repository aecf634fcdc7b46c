import { describe, expect, it } from "vitest";
import {
  applyLocalOnlyChange,
  applyMessages,
  applyQuarantine,
  changeToCells,
  type ApplyChangesDeps,
  type TimestampedChange,
} from "./applyChanges";
import type { DbSchema } from "../types/dbSchema";
import type { Id } from "../types/id";
import { getOrThrow } from "../types/result";
import { applyDbSchema, createQuarantineTable, createStoreTables } from "../worker/schemaUpkeep";
import type { SqlDatabase } from "../sql/sqlDatabase";
import { openMemoryDatabase } from "../sql/sqlDatabase.testing";
import type { Counter, Millis, NodeId } from "./timestamp";
import { createTimestampIndex } from "./timestampIndex";

const ownerId = "AAAAAAAAAAAAAAAAAAAAAA" as Id;
const rowA = "BBBBBBBBBBBBBBBBBBBBBA" as Id;
const rowB = "CCCCCCCCCCCCCCCCCCCCCA" as Id;

const schemaOf = (tables: Record<string, string[]>): DbSchema => ({
  tables: Object.fromEntries(Object.entries(tables).map(([name, columns]) => [name, new Set(columns)])),
  indexes: [],
});
const appSchema = schemaOf({ recipes: ["title", "rating"], _drafts: ["text"] });

const iso = (millis: number) => new Date(millis).toISOString();

/** A change stamped at `millis` (counter and node id break ties). */
const change = (
  millis: number,
  values: Record<string, string | number | null>,
  options: { id?: Id; table?: string; isInsert?: boolean; isDelete?: boolean | null; counter?: number } = {},
): TimestampedChange => ({
  timestamp: { millis: millis as Millis, counter: (options.counter ?? 0) as Counter, nodeId: "00000000000000aa" as NodeId },
  change: {
    table: options.table ?? "recipes",
    id: options.id ?? rowA,
    values: values as never,
    isInsert: options.isInsert ?? false,
    isDelete: options.isDelete ?? null,
  },
});

const setUp = async (dbSchema: DbSchema = appSchema) => {
  const sqlite = await openMemoryDatabase();
  const owner = { id: ownerId, encryptionKey: new Uint8Array(32), writeKey: new Uint8Array(16) };
  getOrThrow(createStoreTables(sqlite, owner, { millis: 0 as Millis, counter: 0 as Counter, nodeId: "00000000000000aa" as NodeId }));
  getOrThrow(applyDbSchema(sqlite, dbSchema));
  getOrThrow(createQuarantineTable(sqlite));
  const timestampIndex = createTimestampIndex({ sqlite, random: { next: () => 0.5 }, onStorageError: (error) => { throw error; } });
  const deps: ApplyChangesDeps = { sqlite, timestampIndex, dbSchema };
  return { sqlite, deps };
};

const select = (sqlite: SqlDatabase, sql: string) => getOrThrow(sqlite.exec({ sql, parameters: [] })).rows;

describe("changeToCells", () => {
  it.each([
    { isInsert: true, isDelete: null, cells: ["title", "createdAt"] },
    { isInsert: false, isDelete: true, cells: ["title", "updatedAt", "isDeleted:1"] },
    { isInsert: false, isDelete: false, cells: ["title", "updatedAt", "isDeleted:0"] },
  ])("insert $isInsert, delete $isDelete", ({ isInsert, isDelete, cells }) => {
    const result = changeToCells(change(1, { title: "Soup" }, { isInsert, isDelete }).change, "D");
    expect(result.map((cell) => (cell.column === "isDeleted" ? `isDeleted:${String(cell.value)}` : cell.column))).toEqual(cells);
  });
});

describe("last-writer-wins", () => {
  const cases: ReadonlyArray<{
    name: string;
    batches: ReadonlyArray<ReadonlyArray<TimestampedChange>>;
    rows: ReadonlyArray<Record<string, unknown>>;
    history: number;
  }> = [
    {
      name: "an older change loses but is kept in history",
      batches: [[change(2000, { title: "New" }, { isInsert: true })], [change(1000, { title: "Old" })]],
      rows: [{ id: rowA, title: "New", createdAt: iso(2000), updatedAt: iso(1000), isDeleted: null }],
      history: 4,
    },
    {
      name: "a duplicate applies once",
      batches: [[change(1000, { title: "Soup" }, { isInsert: true })], [change(1000, { title: "Soup" }, { isInsert: true })]],
      rows: [{ id: rowA, title: "Soup", createdAt: iso(1000), updatedAt: null, isDeleted: null }],
      history: 2,
    },
    {
      name: "an equal timestamp does not overwrite",
      batches: [[change(1000, { title: "First" })], [change(1000, { title: "Second" })]],
      rows: [{ id: rowA, title: "First", createdAt: null, updatedAt: iso(1000), isDeleted: null }],
      // The second change's cells conflict with the first's history rows.
      history: 2,
    },
    {
      name: "insert and update in one batch",
      batches: [[
        change(1000, { title: "Soup", rating: 4 }, { isInsert: true }),
        change(1000, { rating: 5 }, { counter: 1 }),
      ]],
      rows: [{ id: rowA, title: "Soup", createdAt: iso(1000), updatedAt: iso(1000), isDeleted: null }],
      history: 5,
    },
    {
      name: "a deleted row stays deleted when an older restore arrives",
      batches: [
        [change(1000, { title: "Soup" }, { isInsert: true }), change(3000, {}, { isDelete: true })],
        [change(2000, {}, { isDelete: false })],
      ],
      rows: [{ id: rowA, title: "Soup", createdAt: iso(1000), updatedAt: iso(3000), isDeleted: 1 }],
      history: 6,
    },
    {
      name: "rows are kept apart and each cell is decided alone",
      batches: [
        [change(1000, { title: "A", rating: 1 }, { isInsert: true }), change(1000, { title: "B" }, { id: rowB, isInsert: true })],
        [change(500, { title: "stale", rating: 2 })],
        [change(4000, { rating: 3 })],
      ],
      rows: [
        { id: rowA, title: "A", createdAt: iso(1000), updatedAt: iso(4000), isDeleted: null },
        { id: rowB, title: "B", createdAt: iso(1000), updatedAt: null, isDeleted: null },
      ],
      history: 10,
    },
  ];

  it.each(cases)("$name", async ({ batches, rows, history }) => {
    const { sqlite, deps } = await setUp();
    for (const batch of batches) getOrThrow(sqlite.transaction(() => applyMessages(deps, ownerId, batch)));
    expect(select(sqlite, `select id, title, createdAt, updatedAt, isDeleted from recipes order by id`)).toEqual(rows);
    expect(select(sqlite, "select ownerId from recipes").every((row) => row["ownerId"] === ownerId)).toBe(true);
    expect(select(sqlite, "select count(*) as n from darvo_history")).toEqual([{ n: history }]);
  });

  it("decides each owner's cells by that owner's history alone", async () => {
    const { sqlite, deps } = await setUp();
    const otherOwner = "DDDDDDDDDDDDDDDDDDDDDA" as Id;
    // Same row id under two owners; the first owner's change is the newer one.
    getOrThrow(applyMessages(deps, ownerId, [change(2000, { title: "Mine" }, { isInsert: true })]));
    getOrThrow(applyMessages(deps, otherOwner, [change(1000, { title: "Theirs" }, { isInsert: true })]));
    getOrThrow(applyMessages(deps, otherOwner, [change(1500, { title: "Theirs, edited" })]));
    getOrThrow(applyMessages(deps, ownerId, [change(1800, { title: "Mine, stale" })]));
    expect(select(sqlite, "select ownerId, id, title, createdAt, updatedAt from recipes order by ownerId")).toEqual([
      { ownerId, id: rowA, title: "Mine", createdAt: iso(2000), updatedAt: iso(1800) },
      { ownerId: otherOwner, id: rowA, title: "Theirs, edited", createdAt: iso(1000), updatedAt: iso(1500) },
    ]);
    expect(select(sqlite, "select count(*) as n from darvo_history")).toEqual([{ n: 8 }]);
  });

  it("keeps the later value of an insert and update in one batch", async () => {
    const { sqlite, deps } = await setUp();
    getOrThrow(applyMessages(deps, ownerId, [
      change(1000, { title: "Soup", rating: 4 }, { isInsert: true }),
      change(1000, { rating: 5 }, { counter: 1 }),
    ]));
    expect(select(sqlite, "select rating from recipes")).toEqual([{ rating: 5 }]);
  });

  it("records every change's timestamp in the index and the usage row", async () => {
    const { sqlite, deps } = await setUp();
    getOrThrow(applyMessages(deps, ownerId, [change(2000, { title: "A" }), change(1000, { nope: 1 }, { table: "unknown" })]));
    getOrThrow(applyMessages(deps, ownerId, [change(2000, { title: "A" })]));
    const owner = select(sqlite, "select ownerId from darvo_usage")[0]!["ownerId"] as Uint8Array;
    expect(deps.timestampIndex.getSize(owner)).toBe(2);
    expect(select(sqlite, "select count(*) as n from darvo_timestamp")).toEqual([{ n: 2 }]);
  });

  it("rolls the whole batch back when a statement fails", async () => {
    const { sqlite, deps } = await setUp(schemaOf({ recipes: ["title"], missing: ["x"] }));
    getOrThrow(sqlite.exec({ sql: "drop table missing", parameters: [] }));
    const result = sqlite.transaction(() =>
      applyMessages(deps, ownerId, [change(1000, { title: "Soup" }, { isInsert: true }), change(1001, { x: 1 }, { table: "missing" })]),
    );
    expect(!result.ok && result.error.type).toBe("SqliteError");
    for (const table of ["recipes", "darvo_history", "darvo_timestamp", "darvo_usage"]) {
      expect(select(sqlite, `select count(*) as n from ${table}`)).toEqual([{ n: 0 }]);
    }
  });
});

describe("quarantine", () => {
  it("holds cells of unknown tables and columns and applies them once a later schema knows them", async () => {
    const { sqlite, deps } = await setUp(schemaOf({ recipes: ["title"] }));
    getOrThrow(applyMessages(deps, ownerId, [
      change(1000, { name: "Lunch" }, { table: "menus", isInsert: true }),
      change(1000, { title: "Soup", rating: 5 }, { isInsert: true, counter: 1 }),
      // A "constructor" table must not be mistaken for a known one.
      change(1000, { x: 1 }, { table: "constructor", counter: 2 }),
    ]));
    expect(select(sqlite, "select id, title from recipes")).toEqual([{ id: rowA, title: "Soup" }]);
    expect(select(sqlite, `select "table", "column" from darvo_message_quarantine order by "table", "column"`)).toEqual([
      { table: "constructor", column: "updatedAt" },
      { table: "constructor", column: "x" },
      { table: "menus", column: "createdAt" },
      { table: "menus", column: "name" },
      { table: "recipes", column: "rating" },
    ]);
    expect(select(sqlite, "select count(*) as n from darvo_timestamp")).toEqual([{ n: 3 }]);

    // A later start whose schema declares the table and the column.
    const later = schemaOf({ recipes: ["title", "rating"], menus: ["name"] });
    getOrThrow(applyDbSchema(sqlite, later));
    getOrThrow(applyQuarantine({ ...deps, dbSchema: later }));

    expect(select(sqlite, "select id, name, createdAt, ownerId from menus")).toEqual([
      { id: rowA, name: "Lunch", createdAt: iso(1000), ownerId },
    ]);
    expect(select(sqlite, "select rating from recipes")).toEqual([{ rating: 5 }]);
    expect(select(sqlite, `select "table" from darvo_message_quarantine`)).toEqual([
      { table: "constructor" },
      { table: "constructor" },
    ]);
    expect(select(sqlite, "select count(*) as n from darvo_timestamp")).toEqual([{ n: 3 }]);
  });

  it("lets a newer cell that arrived meanwhile win over the quarantined one", async () => {
    const { sqlite, deps } = await setUp(schemaOf({ recipes: ["title"] }));
    getOrThrow(applyMessages(deps, ownerId, [change(1000, { rating: 1 }, { isInsert: true })]));
    const later = schemaOf({ recipes: ["title", "rating"] });
    getOrThrow(applyDbSchema(sqlite, later));
    getOrThrow(applyMessages({ ...deps, dbSchema: later }, ownerId, [change(2000, { rating: 2 })]));
    getOrThrow(applyQuarantine({ ...deps, dbSchema: later }));
    expect(select(sqlite, "select rating from recipes")).toEqual([{ rating: 2 }]);
  });
});

describe("local-only tables", () => {
  it("writes without clock, history or index, and removes the row on delete", async () => {
    const { sqlite } = await setUp();
    const local = { sqlite, appOwnerId: ownerId, time: { nowIso: () => "2026-01-02T03:04:05.678Z" } };
    const draft = (values: Record<string, string>, isInsert: boolean, isDelete: boolean | null) => ({
      table: "_drafts",
      id: rowA,
      values: values as never,
      isInsert,
      isDelete,
      // A change's own owner is not used: the row belongs to the app owner.
      ownerId: rowB as never,
    });

    getOrThrow(applyLocalOnlyChange(local, draft({ text: "one" }, true, null)));
    getOrThrow(applyLocalOnlyChange(local, draft({ text: "two" }, false, null)));
    expect(select(sqlite, "select id, ownerId, text, createdAt, updatedAt, isDeleted from _drafts")).toEqual([
      { id: rowA, ownerId, text: "two", createdAt: "2026-01-02T03:04:05.678Z", updatedAt: "2026-01-02T03:04:05.678Z", isDeleted: null },
    ]);
    for (const table of ["darvo_history", "darvo_timestamp", "darvo_usage"]) {
      expect(select(sqlite, `select count(*) as n from ${table}`)).toEqual([{ n: 0 }]);
    }

    getOrThrow(applyLocalOnlyChange(local, draft({}, false, true)));
    expect(select(sqlite, "select * from _drafts")).toEqual([]);
  });
});
