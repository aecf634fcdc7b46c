import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { encodeBase64Url } from "../types/base64Url";
import type { DbChangeValue } from "../types/storeTypes";
import { createBuffer } from "./buffer";
import { decodeValue, encodeValue } from "./valueCodec";

const encoded = (value: DbChangeValue): number[] => {
  const buffer = createBuffer();
  encodeValue(buffer, value);
  return [...buffer.unwrap()];
};

const decoded = (bytes: ReadonlyArray<number>): DbChangeValue => decodeValue(createBuffer(bytes));

const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0));

describe("value codec", () => {
  it.each<[string, DbChangeValue, number[]]>([
    ["0", 0, [0]],
    ["19 as its own tag", 19, [19]],
    ["20 as a varint", 20, [30, 20]],
    ["300 as a varint", 300, [30, 0xac, 0x02]],
    ["-1 as a MessagePack fixint", -1, [21, 0xff]],
    ["1.5 as a 64-bit float", 1.5, [21, 0xcb, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0]],
    ["2^53 as a 64-bit float", 2 ** 53, [21, 0xcb, 0x43, 0x40, 0, 0, 0, 0, 0, 0]],
    ["null", null, [22]],
    ["bytes", Uint8Array.of(1, 2), [23, 2, 1, 2]],
    ["the empty text", "", [31]],
    ["digits as compact JSON", "123", [34, 1, 0x7b]],
    ["true as compact JSON", "true", [34, 1, 0xc3]],
    ["an array as compact JSON", "[1,2]", [34, 3, 0x92, 1, 2]],
    ["1.0 as plain text (not compact JSON)", "1.0", [20, 3, ...ascii("1.0")]],
    ["an Id as its 16 bytes", "AAECAwQFBgcICQoLDA0ODw", [33, ...Array.from({ length: 16 }, (_, i) => i)]],
    ["a date of 2024 as its milliseconds", "2024-01-01T00:00:00.000Z", [35, 0x80, 0xe8, 0xc7, 0x92, 0xcc, 0x31]],
    ["a date of 1969 as negative milliseconds", "1969-12-31T23:59:59.999Z", [36, 0xff]],
    ["the epoch as varint 0", "1970-01-01T00:00:00.000Z", [35, 0]],
    ["canonical base64url as bytes", "AQID", [32, 3, 1, 2, 3]],
    ["a plain text", "hello", [20, 5, ...ascii("hello")]],
    // Parses and re-serialises to itself, but the packed form loses the key.
    ["__proto__ JSON as plain text", '{"__proto__":1}', [20, 15, ...ascii('{"__proto__":1}')]],
  ])("writes %s", (_, value, bytes) => {
    expect(encoded(value)).toEqual(bytes);
    expect(decoded(bytes)).toEqual(value);
  });

  const dateIso = fc
    .integer({ min: Date.parse("0000-01-01T00:00:00.000Z"), max: Date.parse("9999-12-31T23:59:59.999Z") })
    .map((millis) => new Date(millis).toISOString())
    .filter((text) => text.length === 24);
  const value: fc.Arbitrary<DbChangeValue> = fc.oneof(
    fc.constant(null),
    fc.string(),
    fc.string({ unit: "grapheme" }),
    fc.double().filter((n) => !Object.is(n, -0)),
    fc.maxSafeNat(),
    fc.uint8Array(),
    fc.json(),
    dateIso,
    fc.uint8Array({ minLength: 16, maxLength: 16 }).map(encodeBase64Url),
    fc.uint8Array().map(encodeBase64Url),
  );

  it("decodes every value to itself and consumes exactly its bytes", () => {
    fc.assert(
      fc.property(value, (v) => {
        const buffer = createBuffer();
        encodeValue(buffer, v);
        buffer.extend([0xaa]);
        expect(decodeValue(buffer)).toEqual(v);
        expect([...buffer.unwrap()]).toEqual([0xaa]);
      }),
      { numRuns: 500 },
    );
  });

  it("only ever throws errors on arbitrary bytes", () => {
    fc.assert(
      fc.property(fc.uint8Array({ maxLength: 40 }), (bytes) => {
        try {
          decoded([...bytes]);
        } catch (error) {
          expect(error).toBeInstanceOf(Error);
        }
      }),
      { numRuns: 2000 },
    );
  });

  it.each([
    ["an unknown tag", [24], "invalid ProtocolValueType"],
    ["a tag between the ranges", [29], "invalid ProtocolValueType"],
    ["a number tag over a MessagePack text", [21, 0xa1, 0x41], "Invalid MessagePack number"],
    ["a number tag over a 64-bit integer", [21, 0xcf, 0xff, 0, 0, 0, 0, 0, 0, 0], "Invalid MessagePack number"],
    ["a date beyond the year 9999", [35, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x3f], "Invalid DateIso"],
    ["bytes longer than what is left", [23, 5, 1, 2], "Buffer parse ended prematurely"],
    ["a cut 64-bit float", [21, 0xcb, 0x3f], "Buffer parse ended prematurely"],
    ["a JSON tag over a MessagePack extension", [34, 3, 0xd4, 0x01, 0x00], "Unknown extension"],
    ["a JSON tag over MessagePack bytes", [34, 4, 0xc4, 0x02, 1, 2], "Invalid JSON value"],
  ])("refuses %s", (_, bytes, message) => {
    expect(() => decoded(bytes)).toThrow(message);
  });
});
