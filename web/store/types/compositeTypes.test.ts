import { describe, expect, it, vi } from "vitest";
import * as Base from "./baseTypes";
import { brand } from "./brand";
import { array, literal, nullOr, optional, record, recursive, set, union } from "./compositeTypes";
import { nullableAsOptional, object, omit } from "./objectType";
import { maxLength, minLength, NonNegativeInt } from "./refinements";
import { err, ok } from "./result";
import { JsonValue } from "./storeTypes";
import { RequiredText } from "./stringTypes";
import { isType, TypeSymbol, type AnyType } from "./type";
import { formatTypeError } from "./typeErrorFormat";

const fails = (type: AnyType, input: unknown) => {
  const result = type.fromUnknown(input);
  if (result.ok) throw new Error(`expected ${String(input)} to fail`);
  return { error: result.error as Record<string, unknown>, message: formatTypeError(result.error) };
};

describe("base types", () => {
  it.each([
    ["String", Base.String, "a", 1, "A value 1 is not a string."],
    ["Number", Base.Number, Infinity, "1", 'A value "1" is not a number.'],
    ["BigInt", Base.BigInt, 1n, 1, "A value 1 is not a bigint."],
    ["Boolean", Base.Boolean, false, 0, "A value 0 is not a boolean."],
    ["Undefined", Base.Undefined, undefined, null, "A value null is not a undefined."],
    ["Null", Base.Null, null, undefined, "A value undefined is not a null."],
    ["Function", Base.Function, () => 1, {}, "A value {} is not a function."],
    ["Uint8Array", Base.Uint8Array, new Uint8Array(1), [1], "A value [1] is not a uint8array."],
    ["DarvoType", Base.DarvoType, Base.String, {}, "Value {} is not a valid Darvo Type."],
  ] as const)("%s accepts its values and names itself when it refuses", (name, type, good, bad, message) => {
    expect(type.fromUnknown(good)).toEqual(ok(good));
    expect(type.name).toBe(name);
    expect(fails(type, bad)).toEqual({ error: { type: name, value: bad }, message });
    expect(type.fromParent(bad as never)).toEqual(ok(bad));
  });

  it("InstanceOf names the class", () => {
    const type = Base.InstanceOf(Date);
    expect(type.is(new Date(0))).toBe(true);
    expect(fails(type, "x")).toEqual({
      error: { type: "InstanceOf", value: "x", ctor: "Date" },
      message: 'The value "x" is not an instance of Date.',
    });
  });

  it("Unknown never fails; every type carries the marker", () => {
    expect(Base.Unknown.fromUnknown(Symbol.for("s")).ok).toBe(true);
    expect(isType(RequiredText)).toBe(true);
    expect(RequiredText[TypeSymbol]).toBe(true);
    expect(TypeSymbol.description).toBe("darvo.Type");
  });
});

describe("brands", () => {
  const Even = brand("Even", NonNegativeInt, (n) => (n % 2 === 0 ? ok(n) : err({ type: "Even", value: n })));

  it("returns a parent failure unchanged and lets the refinement decide after it", () => {
    expect(fails(Even, -1).error).toEqual({ type: "NonNegative", value: -1 });
    expect(fails(Even, 3).error).toEqual({ type: "Even", value: 3 });
    expect(Even.fromUnknown(4)).toEqual(ok(4));
    expect(Even.fromParent(3 as never)).toEqual(err({ type: "Even", value: 3 }));
    expect([Even.name, Even.brand, Even.parentType]).toEqual(["Brand", "Even", NonNegativeInt]);
  });

  it("a pure brand wraps its parent's failure and refines nothing", () => {
    const Name = brand("Name", RequiredText);
    expect(fails(Name, "").error).toEqual({
      type: "Name",
      value: "",
      parentError: { type: "MinLength", value: "", min: 1 },
    });
    expect(Name.fromParent("" as never)).toEqual(ok(""));
    expect(fails(Name, "").message).toBe('A value "" is not valid for type Name.');
  });

  it("offers is, orThrow and orNull over the full test", () => {
    expect(Even.is(2)).toBe(true);
    expect(Even.orNull(3)).toBeNull();
    expect(() => Even.orThrow(3)).toThrow("getOrThrow");
    expect(Even.from(2)).toEqual(ok(2));
  });
});

describe("composite types", () => {
  it("Literal compares by identity", () => {
    expect(literal("a").fromUnknown("a")).toEqual(ok("a"));
    expect(fails(literal("a"), "b")).toEqual({
      error: { type: "Literal", value: "b", expected: "a" },
      message: 'The value "b" is not strictly equal to the expected literal: a.',
    });
  });

  it("Array validates in order, stops at the first failing element and returns a new list", () => {
    const type = array(RequiredText);
    const input = ["a", "b"];
    const result = type.fromUnknown(input);
    expect(result).toEqual(ok(["a", "b"]));
    expect(result.ok && result.value).not.toBe(input);
    expect(fails(type, ["a", "", 3])).toEqual({
      error: {
        type: "Array",
        value: ["a", "", 3],
        reason: { kind: "Element", index: 1, error: { type: "MinLength", value: "", min: 1 } },
      },
      message: 'Invalid element at index 1: The value "" does not meet the minimum length of 1.',
    });
    expect(fails(type, "a")).toEqual({
      error: { type: "Array", value: "a", reason: { kind: "NotArray" } },
      message: 'Expected an array but received "a".',
    });
  });

  it("Set returns the same set and reports elements by iteration index", () => {
    const type = set(Base.Number);
    const input = new Set([1, 2]);
    expect(type.fromUnknown(input).ok && type.fromUnknown(input)).toEqual(ok(input));
    expect(fails(type, new Set([1, "x"])).error).toEqual({
      type: "Set",
      value: new Set([1, "x"]),
      reason: { kind: "Element", index: 1, error: { type: "Number", value: "x" } },
    });
    expect(fails(type, [1]).message).toBe("Expected a Set but received [1].");
  });

  it("Record tests key then value, entry by entry, and refuses lists, maps and byte arrays", () => {
    const type = record(maxLength(2)(Base.String), Base.Number);
    expect(type.fromUnknown({ a: 1 })).toEqual(ok({ a: 1 }));
    expect(fails(type, { abc: "x" })).toEqual({
      error: {
        type: "Record",
        value: { abc: "x" },
        reason: { kind: "Key", key: "abc", error: { type: "MaxLength", value: "abc", max: 2 } },
      },
      message: 'Invalid key "abc": The value "abc" exceeds the maximum length of 2.',
    });
    expect(fails(type, { a: "x" }).message).toBe('Invalid value for key "a": A value "x" is not a number.');
    for (const input of [[1], new Map(), new Set(), new Uint8Array(1), null])
      expect(fails(type, input).error).toEqual({ type: "Record", value: input, reason: { kind: "NotRecord" } });
    expect(fails(type, null).message).toBe("Expected a record (plain object) but received null.");
  });

  it("Record keeps a __proto__ key as an ordinary entry", () => {
    const result = record(Base.String, Base.Number).fromUnknown(JSON.parse('{"__proto__":1}'));
    expect(result.ok && Object.keys(result.value)).toEqual(["__proto__"]);
    expect(result.ok && Object.getPrototypeOf(result.value)).toBe(Object.prototype);
  });

  it("Union takes the first member that passes and lists every failure", () => {
    const type = union(Base.Null, RequiredText, 5);
    expect(type.fromUnknown(5)).toEqual(ok(5));
    expect(fails(type, "")).toEqual({
      error: {
        type: "Union",
        value: "",
        errors: [
          { type: "Null", value: "" },
          { type: "MinLength", value: "", min: 1 },
          { type: "Literal", value: "", expected: 5 },
        ],
      },
      message:
        'Value "" does not match any member of the union.\nErrors:\n' +
        '  1. A value "" is not a null.\n' +
        '  2. The value "" does not meet the minimum length of 1.\n' +
        '  3. The value "" is not strictly equal to the expected literal: 5.',
    });
  });

  it("Recursive makes its type once, on first use", () => {
    const factory = vi.fn(() => array(Base.Number));
    const type = recursive(factory);
    expect(factory).not.toHaveBeenCalled();
    expect(type.is([1])).toBe(true);
    expect(type.is(["x"])).toBe(false);
    expect(factory).toHaveBeenCalledTimes(1);
    expect(JsonValue.is({ a: [1, "b", true, null, { c: 2 }] })).toBe(true);
    expect(JsonValue.is({ a: [Infinity] })).toBe(false);
  });
});

describe("Object", () => {
  const Person = object({ name: RequiredText, age: NonNegativeInt, note: optional(Base.String) });

  it("returns a new record of the declared properties that were present", () => {
    const input = { name: "Ann", age: 3 };
    const result = Person.fromUnknown(input);
    expect(result).toEqual(ok({ name: "Ann", age: 3 }));
    expect(result.ok && result.value).not.toBe(input);
    expect(result.ok && "note" in result.value).toBe(false);
  });

  it("collects every property failure", () => {
    expect(fails(Person, { name: "", age: -1, note: 1 })).toEqual({
      error: {
        type: "Object",
        value: { name: "", age: -1, note: 1 },
        reason: {
          kind: "Props",
          errors: {
            name: { type: "MinLength", value: "", min: 1 },
            age: { type: "NonNegative", value: -1 },
            note: { type: "String", value: 1 },
          },
        },
      },
      message:
        "Invalid object properties:\n" +
        '- name: The value "" does not meet the minimum length of 1.\n' +
        "- age: The value -1 must be non-negative (≥ 0).\n" +
        "- note: A value 1 is not a string.",
    });
  });

  it("prefers extra keys over property failures", () => {
    expect(fails(Person, { name: "", age: 1, x: 1, y: 2 })).toEqual({
      error: { type: "Object", value: { name: "", age: 1, x: 1, y: 2 }, reason: { kind: "ExtraKeys", extraKeys: ["x", "y"] } },
      message: "Unexpected extra keys: x, y",
    });
  });

  it("refuses what is not a plain record, without a full stop", () => {
    expect(fails(Person, [1])).toEqual({
      error: { type: "Object", value: [1], reason: { kind: "NotObject" } },
      message: "Expected a plain object but received [1]",
    });
  });

  it("fromParent runs only the properties' own refinements", () => {
    const Short = object({ name: minLength(3)(Base.String) });
    expect(Short.fromParent({ name: "ab" } as never)).toEqual(
      err({ type: "Object", value: { name: "ab" }, reason: { kind: "Props", errors: { name: { type: "MinLength", value: "ab", min: 3 } } } }),
    );
  });

  it("nullable-as-optional lets nullable properties be absent, null or valid", () => {
    const Row = nullableAsOptional({ title: RequiredText, note: nullOr(RequiredText) });
    expect(Row.fromUnknown({ title: "a" })).toEqual(ok({ title: "a" }));
    expect(Row.fromUnknown({ title: "a", note: null })).toEqual(ok({ title: "a", note: null }));
    expect(Row.fromUnknown({ title: "a", note: "n" })).toEqual(ok({ title: "a", note: "n" }));
    expect(fails(Row, { note: "n" }).error).toEqual({
      type: "Object",
      value: { note: "n" },
      reason: { kind: "Props", errors: { title: { type: "String", value: undefined } } },
    });
  });

  it("omission drops the named properties", () => {
    const NoAge = omit(Person, "age");
    expect(Object.keys(NoAge.props)).toEqual(["name", "note"]);
    expect(fails(NoAge, { name: "a", age: 1 }).error).toMatchObject({ reason: { kind: "ExtraKeys", extraKeys: ["age"] } });
  });
});

describe("issue lists", () => {
  it("descends into objects, lists and records, and lists every union member's issues", () => {
    const type = object({
      tags: array(RequiredText),
      meta: record(Base.String, Base.Number),
      flag: union(0, 1),
    });
    expect(type["~standard"].validate({ tags: ["a", ""], meta: { k: "v" }, flag: 2 })).toEqual({
      issues: [
        { message: 'The value "" does not meet the minimum length of 1.', path: ["tags", 1] },
        { message: 'A value "v" is not a number.', path: ["meta", "k"] },
        { message: "The value 2 is not strictly equal to the expected literal: 0.", path: ["flag"] },
        { message: "The value 2 is not strictly equal to the expected literal: 1.", path: ["flag"] },
      ],
    });
    expect(type["~standard"].validate({ tags: [], meta: {}, flag: 1 })).toEqual({ value: { tags: [], meta: {}, flag: 1 } });
    expect(type["~standard"].vendor).toBe("darvo");
    expect(type["~standard"].version).toBe(1);
  });

  it("gives one issue for structural failures and for a pure brand", () => {
    expect(array(Base.String)["~standard"].validate(1)).toEqual({
      issues: [{ message: "Expected an array but received 1.", path: [] }],
    });
    expect(brand("Name", RequiredText)["~standard"].validate("")).toEqual({
      issues: [{ message: 'A value "" is not valid for type Name.', path: [] }],
    });
  });
});
