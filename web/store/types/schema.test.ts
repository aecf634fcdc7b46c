import { describe, expect, it } from "vitest";
import * as Base from "./baseTypes";
import { nullOr } from "./compositeTypes";
import { toDbSchema } from "./dbSchema";
import { id, Id } from "./id";
import type { OwnerId } from "./ownerTypes";
import { createRandomBytes } from "./random";
import { createWriteTypes, writeToDbChange, type WriteKind } from "./schema";
import { RequiredText } from "./stringTypes";
import { formatTypeError } from "./typeErrorFormat";

const schema = {
  todo: { id: id("Todo"), title: RequiredText, note: nullOr(Base.String), body: Base.String },
};
const writeTypes = createWriteTypes(schema);
const randomBytes = createRandomBytes();
const todoId = "AAECAwQFBgcICQoLDA0ODw";

const write = (kind: WriteKind, values: unknown, ownerId?: OwnerId) =>
  writeToDbChange(writeTypes(kind, "todo"), { table: "todo", kind, values, ...(ownerId ? { ownerId } : {}) }, randomBytes);

describe("writes to DbChange", () => {
  it("gives an insert a new id and every written column", () => {
    const result = write("insert", { title: "a", body: "" });
    expect(result).toEqual({
      ok: true,
      value: { table: "todo", id: expect.any(String), values: { title: "a", body: "" }, isInsert: true, isDelete: null },
    });
    expect(result.ok && Id.is(result.value.id)).toBe(true);
  });

  it("turns isDeleted into isDelete and keeps it out of the values", () => {
    expect(write("update", { id: todoId })).toEqual({
      ok: true,
      value: { table: "todo", id: todoId, values: {}, isInsert: false, isDelete: null },
    });
    expect(write("update", { id: todoId, isDeleted: 1, note: null })).toEqual({
      ok: true,
      value: { table: "todo", id: todoId, values: { note: null }, isInsert: false, isDelete: true },
    });
    expect(write("update", { id: todoId, isDeleted: 0 })).toMatchObject({ ok: true, value: { isDelete: false } });
    expect(write("upsert", { id: todoId, title: "a", body: "b", isDeleted: 0 })).toEqual({
      ok: true,
      value: { table: "todo", id: todoId, values: { title: "a", body: "b" }, isInsert: true, isDelete: false },
    });
  });

  it("adds the owner the write names", () => {
    const ownerId = "AQIDBAUGBwgJCgsMDQ4PEA" as OwnerId;
    expect(write("update", { id: todoId }, ownerId)).toMatchObject({ ok: true, value: { ownerId } });
  });

  it.each([
    [
      "an insert naming id",
      "insert",
      { id: todoId, title: "a", body: "" },
      { kind: "ExtraKeys", extraKeys: ["id"] },
    ],
    [
      "an insert naming isDeleted",
      "insert",
      { title: "a", body: "", isDeleted: 1 },
      { kind: "ExtraKeys", extraKeys: ["isDeleted"] },
    ],
    [
      "an insert without a required column",
      "insert",
      { body: "" },
      { kind: "Props", errors: { title: { type: "String", value: undefined } } },
    ],
    [
      "an update with a bad id",
      "update",
      { id: "abc" },
      { kind: "Props", errors: { id: { type: "TableId", value: "abc", table: "Todo" } } },
    ],
    [
      "an update setting a required column to null",
      "update",
      { id: todoId, title: null },
      { kind: "Props", errors: { title: { type: "String", value: null } } },
    ],
    [
      "an update with an isDeleted of 2",
      "update",
      { id: todoId, isDeleted: 2 },
      {
        kind: "Props",
        errors: {
          isDeleted: {
            type: "Union",
            value: 2,
            errors: [
              { type: "Literal", value: 2, expected: 0 },
              { type: "Literal", value: 2, expected: 1 },
            ],
          },
        },
      },
    ],
    ["an upsert without id", "upsert", { title: "a", body: "" }, { kind: "Props", errors: { id: { type: "String", value: undefined } } }],
  ] as const)("refuses %s", (_, kind, values, reason) => {
    expect(write(kind, values)).toEqual({ ok: false, error: { type: "Object", value: values, reason } });
  });

  it("passes a write of exactly 655360 MessagePack bytes and refuses one byte more", () => {
    // fixmap 1 + "title" 6 + "body" 5 + "" 1 + str32 header 5 = 18 bytes around the text
    const exact = { title: "a", body: "x".repeat(655360 - 18 - 1) };
    expect(write("insert", exact).ok).toBe(true);
    const over = { title: "a", body: "x".repeat(655360 - 18) };
    const result = write("insert", over);
    expect(result).toEqual({ ok: false, error: { type: "ValidMutationSize", value: over } });
    expect(!result.ok && formatTypeError(result.error)).toBe(
      "The mutation size exceeds the maximum limit of 655360 bytes. The provided mutation has a size of 655361 bytes.",
    );
  });

  it.each([
    ["a value no cell can hold", { on: Base.Boolean }, { on: true }],
    ["a column named like a system column", { createdAt: Base.String }, { createdAt: "x" }],
    ["a column named isDeleted", { isDeleted: Base.Number }, { isDeleted: 1 }],
  ])("throws when the schema lets through %s", (_, columns, values) => {
    const bad = { flags: { id: id("Flags"), ...columns } };
    expect(() =>
      writeToDbChange(createWriteTypes(bad)("insert", "flags"), { table: "flags", kind: "insert", values }, randomBytes),
    ).toThrow("Invalid DbChange for table 'flags': Please check schema type errors.");
  });

  it("makes each validator once", () => {
    expect(writeTypes("update", "todo")).toBe(writeTypes("update", "todo"));
    expect(() => writeTypes("insert", "nope")).toThrow();
  });
});

describe("toDbSchema", () => {
  it("lists each table's declared columns without id and no indexes by default", () => {
    const db = toDbSchema(schema);
    expect(db).toEqual({ tables: { todo: new Set(["title", "note", "body"]) }, indexes: [] });
  });

  it("compiles the extra indexes to their statements", () => {
    const db = toDbSchema(schema, (createIndex) => [createIndex("todo_title").on("todo").column("title")]);
    expect(db.indexes).toEqual([{ name: "todo_title", sql: 'create index "todo_title" on "todo" ("title")' }]);
  });
});
