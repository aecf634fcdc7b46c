import { describe, expect, it } from "vitest";
import { createQueryRowsCache, deserializeQuery } from "./query";
import { applyQueryPatches, emptyRows, type QueryRows } from "./queryRowsPatching";
import { getOrThrow } from "../types/result";
import { computePatches } from "./rowPatches";
import { serializeQuery, type QueryRow } from "./serializedQuery";
import { openMemoryDatabase } from "./sqlDatabase.testing";

const rowsOf = (count: number, blob = false): QueryRow[] =>
  Array.from({ length: count }, (_, index) => ({ id: `r${index}`, title: `T${index}`, ...(blob ? { b: Uint8Array.of(index) } : {}) }));

describe("computePatches", () => {
  const five = rowsOf(5);
  const cases: ReadonlyArray<{ name: string; previous: QueryRow[] | undefined; next: QueryRow[]; patches: unknown }> = [
    { name: "first run", previous: undefined, next: five, patches: [{ op: "replaceAll", value: five }] },
    { name: "first run of an empty result", previous: undefined, next: [], patches: [{ op: "replaceAll", value: [] }] },
    { name: "unchanged rows", previous: five, next: rowsOf(5), patches: [] },
    { name: "unchanged empty rows", previous: [], next: [], patches: [] },
    {
      name: "one row changed among five",
      previous: five,
      next: five.map((row, index) => (index === 2 ? { ...row, title: "changed" } : row)),
      patches: [{ op: "replaceAt", index: 2, value: { id: "r2", title: "changed" } }],
    },
    { name: "a row added", previous: five, next: rowsOf(6), patches: [{ op: "replaceAll", value: rowsOf(6) }] },
    { name: "a row removed", previous: five, next: rowsOf(4), patches: [{ op: "replaceAll", value: rowsOf(4) }] },
    {
      name: "every row changed",
      previous: rowsOf(3),
      next: rowsOf(3).map((row) => ({ ...row, title: "x" })),
      patches: [{ op: "replaceAll", value: rowsOf(3).map((row) => ({ ...row, title: "x" })) }],
    },
    { name: "equal bytes in a new array", previous: rowsOf(3, true), next: rowsOf(3, true), patches: [] },
    {
      name: "different bytes of the same length",
      previous: rowsOf(2, true),
      next: [rowsOf(2, true)[0]!, { id: "r1", title: "T1", b: Uint8Array.of(9) }],
      patches: [{ op: "replaceAt", index: 1, value: { id: "r1", title: "T1", b: Uint8Array.of(9) } }],
    },
  ];

  it.each(cases)("$name", ({ previous, next, patches }) => {
    expect(computePatches(previous, next)).toEqual(patches);
  });
});

describe("query texts", () => {
  it("reads back SQL, bytes and sorted options", () => {
    const text = serializeQuery("select * from t where a = ? and b = ? and c is ?", ["x", Uint8Array.of(0, 171, 255), null], {
      prepare: true,
      logQueryExecutionTime: false,
    });
    expect(deserializeQuery(text)).toEqual({
      sql: "select * from t where a = ? and b = ? and c is ?",
      parameters: ["x", Uint8Array.of(0, 171, 255), null],
      options: { logQueryExecutionTime: false, prepare: true },
    });
    expect(deserializeQuery(serializeQuery("select 1", []))).toEqual({ sql: "select 1", parameters: [] });
  });

  it.each(['{"sql":1}', '["select 1", [["b", "zz"]], []]', '["select 1", [], [[1, 2]]]', "not json"])(
    "refuses the malformed text %s",
    (text) => {
      expect(() => deserializeQuery(text as never)).toThrow();
    },
  );
});

describe("runQueries", () => {
  const setUp = async () => {
    const sqlite = await openMemoryDatabase();
    getOrThrow(sqlite.exec({ sql: "create table t (id text primary key, title text, b blob) strict", parameters: [] }));
    for (let index = 0; index < 5; index++) {
      getOrThrow(sqlite.exec({ sql: "insert into t values (?, ?, ?)", parameters: [`r${index}`, `T${index}`, Uint8Array.of(index)] }));
    }
    const cache = createQueryRowsCache(sqlite);
    /** A page: applies every answer to its own rows, as the page does. */
    const page = (tabId: string) => {
      const rows = new Map<string, QueryRows>();
      return {
        rows,
        run: (...queries: string[]) => {
          const answer = cache.runQueries(tabId, queries as never);
          if (answer.ok) {
            for (const { query, patches } of answer.value) rows.set(query, applyQueryPatches(rows.get(query) ?? emptyRows, patches));
          }
          return answer;
        },
      };
    };
    const write = (sql: string) => getOrThrow(sqlite.exec({ sql, parameters: [] }));
    return { sqlite, cache, page, write };
  };
  const all = serializeQuery("select id, title, b from t order by id", []);
  const one = serializeQuery("select title from t where id = ?", ["r1"]);

  it("sends the rows first, then only what changed, keeping unchanged rows identical", async () => {
    const { page, write } = await setUp();
    const tab = page("tab1");
    expect(getOrThrow(tab.run(all, one)).map((reply) => reply.patches[0]?.op)).toEqual(["replaceAll", "replaceAll"]);
    const first = tab.rows.get(all)!;

    expect(getOrThrow(tab.run(all))).toEqual([{ query: all, patches: [] }]);
    expect(tab.rows.get(all)).toBe(first);

    write("update t set title = 'changed' where id = 'r2'");
    expect(getOrThrow(tab.run(all))[0]!.patches).toEqual([
      { op: "replaceAt", index: 2, value: { id: "r2", title: "changed", b: Uint8Array.of(2) } },
    ]);
    const second = tab.rows.get(all)!;
    expect(second).not.toBe(first);
    expect(second.filter((row, index) => row === first[index])).toHaveLength(4);
    expect(second[2]).toEqual({ id: "r2", title: "changed", b: Uint8Array.of(2) });
  });

  it("keeps pages apart", async () => {
    const { page, write } = await setUp();
    const [a, b] = [page("a"), page("b")];
    a.run(all);
    b.run(all);
    write("update t set title = 'new' where id = 'r0'");
    expect(getOrThrow(a.run(all))[0]!.patches).toHaveLength(1);
    expect(getOrThrow(a.run(all))[0]!.patches).toEqual([]);
    expect(getOrThrow(b.run(all))[0]!.patches).toHaveLength(1);
  });

  it("forgets a released query's rows for that page only: its next answer is whole", async () => {
    const { cache, page } = await setUp();
    const [a, b] = [page("a"), page("b")];
    for (const tab of [a, b]) tab.run(all, one);
    cache.release("a", [all]);
    const [whole, unchanged] = getOrThrow(a.run(all, one));
    expect(whole!.patches).toMatchObject([{ op: "replaceAll", value: { length: 5 } }]);
    expect(unchanged!.patches).toEqual([]);
    expect(getOrThrow(b.run(all))[0]!.patches).toEqual([]);
    // Releasing what a page never asked for, or a page that asked nothing, is nothing.
    cache.release("a", [serializeQuery("select 1", [])]);
    cache.release("c", [all]);
    expect(getOrThrow(a.run(all))[0]!.patches).toEqual([]);
  });

  it("fails the whole message on a failing query and keeps the page's rows", async () => {
    const { page, write } = await setUp();
    const tab = page("tab");
    tab.run(all, one);
    write("update t set title = 'new'");
    const result = tab.run(all, serializeQuery("select nope from t", []), one);
    expect(!result.ok && result.error.type).toBe("SqliteError");
    // The cache was left as it was: the change is still reported.
    expect(getOrThrow(tab.run(all))[0]!.patches[0]!.op).toBe("replaceAll");
  });

  it.each([
    "delete from t",
    "select 1; delete from t",
    "insert into t (id) values ('x') returning id",
    "with x as (select 1) update t set title = 'x' returning id",
    "attach database ':memory:' as other",
  ])("refuses the writing query %s", async (sql) => {
    const { sqlite, page } = await setUp();
    const result = page("tab").run(serializeQuery(sql, []));
    expect(!result.ok && result.error.type).toBe("SqliteError");
    expect(getOrThrow(sqlite.exec({ sql: "select count(*) as n, min(title) as t from t", parameters: [] })).rows).toEqual([
      { n: 5, t: "T0" },
    ]);
  });
});
