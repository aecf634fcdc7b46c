import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { encodeBase64Url } from "../types/base64Url";
import type { DbChange } from "../types/dbChange";
import type { Id } from "../types/id";
import type { EncryptionKey } from "../types/ownerTypes";
import { createRandomBytes } from "../types/random";
import type { DbChangeValue } from "../types/storeTypes";
import type { Timestamp } from "../timestamps/timestamp";
import { createBuffer } from "./buffer";
import { decryptChange, encodeChangePlaintext, encryptChange } from "./changeEncryption";
import { decodeVarint, encodeVarint } from "./encoding";
import { createSymmetricCrypto } from "./symmetricCrypto";

const crypto = createSymmetricCrypto(createRandomBytes());
const key = Uint8Array.from({ length: 32 }, (_, i) => i) as EncryptionKey;
const idText = "AAECAwQFBgcICQoLDA0ODw" as Id;
const idBytes = Array.from({ length: 16 }, (_, i) => i);
const T = { millis: 1, counter: 2, nodeId: "0000000000000000" } as Timestamp;
const tBytes = [0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0];

const change = (fields: Partial<DbChange> = {}): DbChange => ({
  table: "t",
  id: idText,
  values: {},
  isInsert: true,
  isDelete: null,
  ...fields,
});

const timestampArb = fc.record({
  millis: fc.integer({ min: 0, max: 2 ** 48 - 2 }),
  counter: fc.integer({ min: 0, max: 65535 }),
  nodeId: fc.uint8Array({ minLength: 8, maxLength: 8 }).map((b) => Buffer.from(b).toString("hex")),
}) as fc.Arbitrary<Timestamp>;

const valueArb: fc.Arbitrary<DbChangeValue> = fc.oneof(
  fc.constant(null),
  fc.string(),
  fc.double().filter((n) => !Object.is(n, -0)),
  fc.uint8Array(),
  fc.json(),
);
const columnArb = fc
  .string({ minLength: 1, maxLength: 12 })
  .filter((c) => !["id", "createdAt", "updatedAt", "isDeleted", "ownerId"].includes(c));
const changeArb: fc.Arbitrary<DbChange> = fc.record({
  table: fc.string({ minLength: 1, maxLength: 20 }),
  id: fc.uint8Array({ minLength: 16, maxLength: 16 }).map((b) => encodeBase64Url(b) as Id),
  values: fc.dictionary(columnArb, valueArb, { maxKeys: 8 }),
  isInsert: fc.boolean(),
  isDelete: fc.constantFrom(null, true, false),
});

describe("change plaintext", () => {
  it("writes version, timestamp, flags, table, id and columns, padded with zeros", () => {
    // 37 bytes before padding; Padmé rounds to 40.
    expect([...encodeChangePlaintext({ timestamp: T, change: change() })]).toEqual([
      1, ...tBytes, 0b001, 1, 0x74, ...idBytes, 0, 0, 0, 0,
    ]);
    // 40 bytes are already a padded length: nothing is added.
    expect([...encodeChangePlaintext({ timestamp: T, change: change({ values: { a: 5 } }) })]).toEqual([
      1, ...tBytes, 0b001, 1, 0x74, ...idBytes, 1, 1, 0x61, 5,
    ]);
  });

  it.each([
    [true, null, 0b001],
    [false, null, 0b000],
    [false, false, 0b010],
    [false, true, 0b110],
    [true, true, 0b111],
  ] as const)("isInsert %s and isDelete %s give the flags %i", (isInsert, isDelete, flags) => {
    expect(encodeChangePlaintext({ timestamp: T, change: change({ isInsert, isDelete }) })[17]).toBe(flags);
  });
});

describe("encryptChange and decryptChange", () => {
  it("decrypt any change to itself, and two encryptions differ", () => {
    fc.assert(
      fc.property(timestampArb, changeArb, (timestamp, dbChange) => {
        const a = encryptChange(crypto, { timestamp, change: dbChange }, key);
        const b = encryptChange(crypto, { timestamp, change: dbChange }, key);
        expect(a).not.toEqual(b);
        for (const bytes of [a, b])
          expect(decryptChange(crypto, { timestamp, change: bytes }, key)).toEqual({ ok: true, value: dbChange });
      }),
      { numRuns: 200 },
    );
  });

  it("writes the nonce, the ciphertext length and the ciphertext of the padded plaintext", () => {
    const bytes = encryptChange(crypto, { timestamp: T, change: change() }, key);
    const buffer = createBuffer(bytes);
    buffer.shiftN(24);
    expect(decodeVarint(buffer)).toBe(40 + 16);
    expect(buffer.getLength()).toBe(56);
  });

  it("ignores bytes after the ciphertext", () => {
    const bytes = encryptChange(crypto, { timestamp: T, change: change() }, key);
    const longer = Uint8Array.from([...bytes, 1, 2, 3]);
    expect(decryptChange(crypto, { timestamp: T, change: longer }, key)).toEqual({ ok: true, value: change() });
  });

  it("keeps a column named __proto__ as an ordinary column", () => {
    const values = JSON.parse('{"__proto__":"x","a":1}') as Record<string, DbChangeValue>;
    const bytes = encryptChange(crypto, { timestamp: T, change: change({ values }) }, key);
    const result = decryptChange(crypto, { timestamp: T, change: bytes }, key);
    expect(result.ok && Object.entries(result.value.values)).toEqual([
      ["__proto__", "x"],
      ["a", 1],
    ]);
    expect(result.ok && Object.getPrototypeOf(result.value.values)).toBe(Object.prototype);
  });

  it("reports a flipped bit as a failed decryption", () => {
    const bytes = encryptChange(crypto, { timestamp: T, change: change() }, key);
    bytes[30]! ^= 1;
    const result = decryptChange(crypto, { timestamp: T, change: bytes }, key);
    expect(result).toEqual({ ok: false, error: { type: "SymmetricCryptoDecryptError", error: expect.any(Error) } });
  });

  it("reports a change carried under another timestamp", () => {
    const other = { ...T, counter: 3 } as Timestamp;
    const bytes = encryptChange(crypto, { timestamp: T, change: change() }, key);
    expect(decryptChange(crypto, { timestamp: other, change: bytes }, key)).toEqual({
      ok: false,
      error: { type: "ProtocolTimestampMismatchError", expected: other, timestamp: T },
    });
  });

  it.each(["isDeleted", "id"])("refuses a decrypted column named %s", (column) => {
    const values = { a: 1, [column]: 1 };
    const bytes = encryptChange(crypto, { timestamp: T, change: change({ values }) }, key);
    expect(decryptChange(crypto, { timestamp: T, change: bytes }, key)).toEqual({
      ok: false,
      error: {
        type: "ProtocolInvalidDataError",
        data: bytes.slice(0, 64),
        length: bytes.length,
        error: {
          type: "Object",
          value: { table: "t", id: idText, values, isInsert: true, isDelete: null },
          reason: {
            kind: "Props",
            errors: { values: { type: "ValidDbChangeValues", value: values, invalidColumns: [column] } },
          },
        },
      },
    });
  });

  const sealed = (plaintext: ReadonlyArray<number>): Uint8Array => {
    const { nonce, ciphertext } = crypto.encrypt(Uint8Array.from(plaintext), key);
    const buffer = createBuffer(nonce);
    encodeVarint(buffer, ciphertext.length);
    buffer.extend(ciphertext);
    return buffer.unwrap().slice();
  };

  it.each([
    ["cut before the nonce ends", () => Uint8Array.of(1, 2, 3), "Buffer parse ended prematurely"],
    ["a plaintext cut inside the id", () => sealed([1, ...tBytes, 1, 1, 0x74, 0, 1]), "Buffer parse ended prematurely"],
    ["an unknown value tag", () => sealed([1, ...tBytes, 1, 1, 0x74, ...idBytes, 1, 1, 0x61, 24]), "invalid ProtocolValueType"],
  ])("returns invalid data for %s, never an exception", (_, data, message) => {
    const bytes = data();
    expect(decryptChange(crypto, { timestamp: T, change: bytes }, key)).toEqual({
      ok: false,
      error: { type: "ProtocolInvalidDataError", data: bytes.slice(0, 64), length: bytes.length, error: new Error(message) },
    });
  });

  it("returns a record, never an exception, for any sealed plaintext or any received bytes", () => {
    const changeBytes = fc.uint8Array({ maxLength: 80 });
    fc.assert(
      fc.property(changeBytes, (tail) => {
        const result = decryptChange(crypto, { timestamp: T, change: sealed([1, ...tBytes, ...tail]) }, key);
        if (!result.ok) expect(result.error.type).toBe("ProtocolInvalidDataError");
      }),
      { numRuns: 1000 },
    );
    fc.assert(
      fc.property(changeBytes, (bytes) => {
        const result = decryptChange(crypto, { timestamp: T, change: bytes }, key);
        expect(result.ok).toBe(false);
      }),
      { numRuns: 300 },
    );
  });
});
