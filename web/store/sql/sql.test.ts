import { describe, expect, it } from "vitest";
import { sqlStatement } from "./sql";
import { isSqlMutation } from "./sqlMutation";

describe("sqlStatement", () => {
  it("binds values and splices fragments", () => {
    const bytes = new Uint8Array([1, 2]);
    const query = sqlStatement`select ${5} from ${sqlStatement.identifier('we"ird')} where b = ${bytes} ${sqlStatement.raw("limit 1")}`;
    expect(query).toEqual({
      sql: 'select ? from "we""ird" where b = ? limit 1',
      parameters: [5, bytes],
    });
    expect(query.parameters[1]).toBe(bytes);
  });

  it("splices a nested statement with its values in place", () => {
    const inner = sqlStatement`b = ${2} and c = ${sqlStatement.raw("d")}`;
    expect(sqlStatement.prepared`select ${1} where ${inner} and e = ${3}`).toEqual({
      sql: "select ? where b = ? and c = d and e = ?",
      parameters: [1, 2, 3],
      options: { prepare: true },
    });
  });

  it("marks prepared statements", () => {
    expect(sqlStatement.prepared`select ${null}`).toEqual({
      sql: "select ?",
      parameters: [null],
      options: { prepare: true },
    });
  });
});

describe("isSqlMutation", () => {
  it.each([
    ["select 1 -- update later\n", false],
    ["select 1 -- update\nfrom t", false],
    ["PRAGMA user_version", true],
    ['select "updatedAt" from t', false],
    ["select is_update from t", false],
    ["Insert into t values (1)", true],
    ["select 1;\ndelete from t", true],
    ["vacuum", true],
    ["select * from t where x = 'a' /* drop */", true],
  ])("%j -> %s", (sql, expected) => {
    expect(isSqlMutation(sql)).toBe(expected);
    // A second, cached answer must agree.
    expect(isSqlMutation(sql)).toBe(expected);
  });
});
