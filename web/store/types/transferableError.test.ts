import { describe, expect, test } from "vitest";
import { createTransferableError } from "./transferableError";

describe("createTransferableError", () => {
  test("an error keeps its own properties, drops functions, converts causes at any depth", () => {
    const root = new Error("root");
    const middle = new Error("middle", { cause: root });
    const top = Object.assign(new Error("top", { cause: middle }), {
      code: 7,
      retry: () => 1,
    });
    const { type, error } = createTransferableError(top);
    expect(type).toBe("TransferableError");
    const record = error as Record<string, unknown>;
    expect(record).toMatchObject({ message: "top", code: 7 });
    expect(typeof record.stack).toBe("string");
    expect("retry" in record).toBe(false);
    expect(record.cause).toMatchObject({ message: "middle", cause: { message: "root" } });
    expect(() => structuredClone(error)).not.toThrow();
  });

  test.each([
    ["a clonable value is cloned", { a: [1, "x"] }, { a: [1, "x"] }],
    ["a function becomes its text", function named() {}, "function named() {}"],
    ["a null-prototype record is cloned", Object.create(null) as object, {}],
    ["a symbol becomes its text", Symbol("s"), "Symbol(s)"],
  ])("%s", (_, thrown, expected) => {
    expect(createTransferableError(thrown).error).toEqual(expected);
  });

  test("text conversion that fails gives the fixed text", () => {
    const hostile = { toString: () => { throw new Error("no"); }, f: () => 0 };
    expect(createTransferableError(hostile).error).toBe("[Unserializable Object]");
  });

  test("a cause that loops back ends", () => {
    const a = new Error("a");
    const b = new Error("b", { cause: a });
    (a as { cause?: unknown }).cause = b;
    const record = createTransferableError(a).error as { cause: { cause: unknown } };
    expect(record.cause.cause).toBe("[Circular]");
  });
});
