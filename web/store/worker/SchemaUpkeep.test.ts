import { describe, expect, it } from "vitest";
import type { DbSchema } from "../types/DbSchema";
import { getOrThrow } from "../types/Result";
import {
  applyDbSchema,
  createQuarantineTable,
  createStoreTables,
  dropAllTables,
  readDbSchema,
} from "./SchemaUpkeep";
import { sqlStatement, type SqlQuery } from "../sql/Sql";
import type { SqlDatabase } from "../sql/SqlDatabase";
import { openMemoryDatabase } from "../sql/SqlDatabase.testing";
import { isSqlMutation } from "../sql/SqlMutation";
import type { Counter, Millis, NodeId } from "../timestamps/Timestamp";

const owner = {
  id: "AAAAAAAAAAAAAAAAAAAAAA",
  encryptionKey: new Uint8Array(32).fill(1),
  writeKey: new Uint8Array(16).fill(2),
  mnemonic: "abandon ability",
};
const clock = { millis: 5 as Millis, counter: 1 as Counter, nodeId: "0123456789abcdef" as NodeId };

const schema = (tables: Record<string, string[]>, indexes: DbSchema["indexes"] = []): DbSchema => ({
  tables: Object.fromEntries(Object.entries(tables).map(([name, columns]) => [name, new Set(columns)])),
  indexes,
});

/** Opens a database whose log hands every statement to `statements`. */
const open = async () => {
  const statements: SqlQuery[] = [];
  const sqlite = await openMemoryDatabase({
    log: (_tag, record) => {
      const query = (record as { query?: SqlQuery } | undefined)?.query;
      if (query) statements.push(query);
    },
  });
  return { sqlite, statements };
};

/** A worker start: the store tables when new, then upkeep and the quarantine table. */
const start = (sqlite: SqlDatabase, dbSchema: DbSchema) => {
  const current = getOrThrow(readDbSchema(sqlite));
  if (!current.tables["darvo_version"]) getOrThrow(createStoreTables(sqlite, owner, clock));
  getOrThrow(applyDbSchema(sqlite, dbSchema, current.tables["darvo_version"] ? current : undefined));
  getOrThrow(createQuarantineTable(sqlite));
};

const rows = (sqlite: SqlDatabase, sql: string) => getOrThrow(sqlite.exec({ sql, parameters: [] })).rows;

const columnsOf = (sqlite: SqlDatabase, table: string) =>
  rows(sqlite, `select name, type from pragma_table_info('${table}') order by cid`).map(
    (row) => `${row["name"] as string}:${row["type"] as string}`,
  );

describe("store tables", () => {
  it("creates the store tables with their one-row contents and the application tables", async () => {
    const { sqlite } = await open();
    start(sqlite, schema({ recipes: ["title", "rating"] }));

    expect(Object.keys(getOrThrow(readDbSchema(sqlite)).tables).sort()).toEqual([
      "darvo_config",
      "darvo_history",
      "darvo_message_quarantine",
      "darvo_rejected_owner",
      "darvo_rejected_stretch",
      "darvo_rejected_timestamp",
      "darvo_timestamp",
      "darvo_usage",
      "darvo_version",
      "recipes",
    ]);
    expect(rows(sqlite, "select * from darvo_version")).toEqual([{ protocolVersion: 1 }]);
    expect(rows(sqlite, "select * from darvo_config")).toEqual([
      {
        clock: Uint8Array.from([0, 0, 0, 0, 0, 5, 0, 1, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef]),
        appOwnerId: owner.id,
        appOwnerEncryptionKey: owner.encryptionKey,
        appOwnerWriteKey: owner.writeKey,
        appOwnerMnemonic: owner.mnemonic,
      },
    ]);
    expect(columnsOf(sqlite, "recipes")).toEqual([
      "id:TEXT",
      "createdAt:ANY",
      "updatedAt:ANY",
      "isDeleted:ANY",
      "ownerId:ANY",
      "title:ANY",
      "rating:ANY",
    ]);
    expect(
      rows(sqlite, "select name from sqlite_master where type = 'index' and name like 'darvo%' order by name"),
    ).toEqual([
      { name: "darvo_history_ownerId_table_id_column_timestampDesc" },
      { name: "darvo_history_ownerId_timestamp" },
      { name: "darvo_rejected_stretch_retryAt" },
      { name: "darvo_rejected_stretch_swept" },
      { name: "darvo_rejected_timestamp_retryAt" },
      { name: "darvo_timestamp_index" },
    ]);
  });

  it("keeps a config row without a mnemonic as null", async () => {
    const { sqlite } = await open();
    getOrThrow(createStoreTables(sqlite, { ...owner, mnemonic: null }, clock));
    expect(rows(sqlite, "select appOwnerMnemonic from darvo_config")).toEqual([{ appOwnerMnemonic: null }]);
  });
});

describe("schema upkeep", () => {
  it("adds a new column at the end, where existing rows read null", async () => {
    const { sqlite } = await open();
    start(sqlite, schema({ recipes: ["title"] }));
    getOrThrow(sqlite.exec(sqlStatement`insert into recipes (id, ownerId, title) values ('r1', 'o', 'Soup')`));

    start(sqlite, schema({ recipes: ["title", "rating"], menus: ["name"] }));

    expect(columnsOf(sqlite, "recipes").slice(5)).toEqual(["title:ANY", "rating:ANY"]);
    expect(rows(sqlite, "select title, rating from recipes")).toEqual([{ title: "Soup", rating: null }]);
    expect(columnsOf(sqlite, "menus")).toHaveLength(6);
  });

  it("keeps a column and a table the schema no longer names, with their data", async () => {
    const { sqlite } = await open();
    start(sqlite, schema({ recipes: ["title", "notes"], menus: ["name"] }));
    getOrThrow(sqlite.exec(sqlStatement`insert into recipes (id, ownerId, title, notes) values ('r1', 'o', 'Soup', 'hot')`));

    start(sqlite, schema({ recipes: ["title"] }));

    expect(rows(sqlite, "select title, notes from recipes")).toEqual([{ title: "Soup", notes: "hot" }]);
    expect(getOrThrow(readDbSchema(sqlite)).tables["menus"]).toBeDefined();
  });

  it("runs no schema statement on a second start with the same schema", async () => {
    const { sqlite, statements } = await open();
    const same = schema({ recipes: ["title"], "odd \"name\"": ["a b"] }, [
      { name: "recipes_title", sql: 'create index "recipes_title" on "recipes" ("title")' },
      { name: "recipes_unique", sql: 'create unique index "recipes_unique" on "recipes" ("id", "title")' },
    ]);
    start(sqlite, same);
    statements.length = 0;

    start(sqlite, same);

    // Only the create-if-missing of the tables (and index) for changes held aside writes, and it changes nothing.
    const writes = statements.filter((query) => isSqlMutation(query.sql));
    expect(writes).toHaveLength(6);
    expect(writes[0]!.sql).toMatch(/^\s*create table if not exists darvo_message_quarantine/);
    expect(writes[1]!.sql).toMatch(/^\s*create table if not exists darvo_rejected_timestamp/);
    expect(writes[2]!.sql).toMatch(/^\s*create index if not exists darvo_rejected_timestamp_retryAt/);
    expect(writes[3]!.sql).toMatch(/^\s*create table if not exists darvo_rejected_stretch/);
    expect(writes[4]!.sql).toMatch(/^\s*create index if not exists darvo_rejected_stretch_retryAt/);
    expect(writes[5]!.sql).toMatch(/^\s*create index if not exists darvo_rejected_stretch_swept/);
  });

  it("counts the rejected timestamps a store remembered before it kept their count, and keeps the count from then on", async () => {
    const { sqlite } = await open();
    start(sqlite, schema({ recipes: ["title"] }));
    // As a store made before the count was kept: the timestamps without it.
    for (const drop of [
      sqlStatement`drop trigger darvo_rejected_timestamp_insert;`,
      sqlStatement`drop trigger darvo_rejected_timestamp_delete;`,
      sqlStatement`drop table darvo_rejected_owner;`,
    ])
      getOrThrow(sqlite.exec(drop));
    const remember = (owner: number, stamp: number) =>
      getOrThrow(sqlite.exec(sqlStatement`
        insert into darvo_rejected_timestamp ("ownerId", "timestamp", "attempts", "retryAt", "error")
        values (${Uint8Array.of(owner)}, ${Uint8Array.of(stamp)}, 1, 0, 'E');`));
    for (const stamp of [1, 2, 3]) remember(1, stamp);
    remember(2, 1);

    start(sqlite, schema({ recipes: ["title"] }));
    const counts = () => rows(sqlite, 'select "ownerId", "remembered" from darvo_rejected_owner order by "ownerId"');
    expect(counts()).toEqual([
      { ownerId: Uint8Array.of(1), remembered: 3 },
      { ownerId: Uint8Array.of(2), remembered: 1 },
    ]);

    remember(2, 2);
    remember(3, 1);
    getOrThrow(sqlite.exec(sqlStatement`delete from darvo_rejected_timestamp where "ownerId" = ${Uint8Array.of(1)} and "timestamp" <= ${Uint8Array.of(2)};`));
    // Trying a remembered one again is no new one.
    getOrThrow(sqlite.exec(sqlStatement`
      insert into darvo_rejected_timestamp ("ownerId", "timestamp", "attempts", "retryAt", "error")
      values (${Uint8Array.of(3)}, ${Uint8Array.of(1)}, 2, 5, 'E')
      on conflict ("ownerId", "timestamp") do update set "attempts" = excluded."attempts";`));
    start(sqlite, schema({ recipes: ["title"] }));
    expect(counts()).toEqual([
      { ownerId: Uint8Array.of(1), remembered: 1 },
      { ownerId: Uint8Array.of(2), remembered: 2 },
      { ownerId: Uint8Array.of(3), remembered: 1 },
    ]);
  });

  it("drops an index the schema does not name, never the store's own, and creates a new one", async () => {
    const { sqlite } = await open();
    start(sqlite, schema({ recipes: ["title", "rating"] }));
    getOrThrow(sqlite.exec(sqlStatement`create index stray on recipes (rating)`));

    start(sqlite, schema({ recipes: ["title", "rating"] }, [
      { name: "recipes_title", sql: 'create index "recipes_title" on "recipes" ("title")' },
    ]));

    expect(rows(sqlite, "select name from sqlite_master where type = 'index' order by name")).toEqual([
      { name: "darvo_history_ownerId_table_id_column_timestampDesc" },
      { name: "darvo_history_ownerId_timestamp" },
      { name: "darvo_rejected_stretch_retryAt" },
      { name: "darvo_rejected_stretch_swept" },
      { name: "darvo_rejected_timestamp_retryAt" },
      { name: "darvo_timestamp_index" },
      { name: "recipes_title" },
      // The engine's own indexes of primary keys.
      ...rows(sqlite, "select name from sqlite_master where type = 'index' and name like 'sqlite_%' order by name"),
    ]);
  });

  it("stops at a failing statement with its SqliteError", async () => {
    const { sqlite } = await open();
    start(sqlite, schema({ recipes: ["title"] }));
    const result = applyDbSchema(sqlite, schema({ recipes: ["title"] }, [{ name: "broken", sql: "create index broken on nowhere (x)" }]));
    expect(result.ok).toBe(false);
    expect(!result.ok && result.error.type).toBe("SqliteError");
  });

  it("drops every table on reset", async () => {
    const { sqlite } = await open();
    start(sqlite, schema({ recipes: ["title"], menus: ["name"] }));
    getOrThrow(dropAllTables(sqlite));
    expect(rows(sqlite, "select name from sqlite_master")).toEqual([]);
  });
});
