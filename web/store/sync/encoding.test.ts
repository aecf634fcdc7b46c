import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { createBuffer } from "./buffer";
import { decodeId, decodeText, decodeVarint, encodeId, encodeText, encodeVarint } from "./encoding";
import type { Id } from "../types/id";

const bytesOf = (write: (b: ReturnType<typeof createBuffer>) => void): number[] => {
  const buffer = createBuffer();
  write(buffer);
  return [...buffer.unwrap()];
};

describe("ByteBuffer", () => {
  it("grows past its first capacity and reads from the front", () => {
    const buffer = createBuffer();
    const big = Uint8Array.from({ length: 1500 }, (_, i) => i & 0xff);
    buffer.extend([7]);
    buffer.extend(big);
    expect(buffer.getLength()).toBe(1501);
    expect(buffer.shift()).toBe(7);
    expect(buffer.shiftN(1500)).toEqual(big);
    expect(buffer.getLength()).toBe(0);
  });

  it("reports reads past the end and a truncation that would grow", () => {
    const buffer = createBuffer([1, 2]);
    expect(() => buffer.shiftN(3)).toThrow("Buffer parse ended prematurely");
    expect(() => buffer.truncate(3)).toThrow("Cannot truncate to a length greater than current");
    buffer.truncate(1);
    expect([...buffer.unwrap()]).toEqual([1]);
    buffer.reset();
    expect(() => buffer.shift()).toThrow("Buffer parse ended prematurely");
  });

  it("copies the bytes it is made over", () => {
    const source = Uint8Array.of(1, 2, 3);
    const buffer = createBuffer(source);
    source[0] = 9;
    expect(buffer.shift()).toBe(1);
  });
});

describe("unsigned varint", () => {
  it.each([
    [0, [0x00]],
    [1, [0x01]],
    [127, [0x7f]],
    [128, [0x80, 0x01]],
    [300, [0xac, 0x02]],
    [16383, [0xff, 0x7f]],
    [16384, [0x80, 0x80, 0x01]],
    [2 ** 32, [0x80, 0x80, 0x80, 0x80, 0x10]],
    [2 ** 48 - 2, [0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0x3f]],
    [Number.MAX_SAFE_INTEGER, [0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x0f]],
  ])("%d is written as %j and read back", (value, bytes) => {
    expect(bytesOf((b) => encodeVarint(b, value))).toEqual(bytes);
    expect(decodeVarint(createBuffer(bytes))).toBe(value);
  });

  it("round trips every safe non-negative integer and leaves the bytes after it", () => {
    fc.assert(
      fc.property(fc.maxSafeNat(), fc.nat(255), (value, next) => {
        const buffer = createBuffer();
        encodeVarint(buffer, value);
        buffer.extend([next]);
        expect(decodeVarint(buffer)).toBe(value);
        expect(buffer.shift()).toBe(next);
      }),
    );
  });

  it.each([-1, 1.5, Number.MAX_SAFE_INTEGER + 1, Number.NaN])("refuses to write %d", (value) => {
    expect(() => encodeVarint(createBuffer(), value)).toThrow("Invalid NonNegativeInt");
  });

  it.each([
    { name: "2^53, one above the largest safe integer", bytes: [0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x10] },
    { name: "eight bytes whose last still continues", bytes: [0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x05] },
    { name: "eight continuing bytes of zeros", bytes: [0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00] },
  ])("refuses $name", ({ bytes }) => {
    expect(() => decodeVarint(createBuffer(bytes))).toThrow("Invalid NonNegativeInt");
  });

  it("reads a value spread over eight bytes, and fails on bytes that end too soon", () => {
    const buffer = createBuffer([0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x05]);
    expect(decodeVarint(buffer)).toBe(1);
    expect(buffer.shift()).toBe(5);
    expect(() => decodeVarint(createBuffer([0x80]))).toThrow("Buffer parse ended prematurely");
  });
});

describe("texts and ids", () => {
  it("writes UTF-8 behind its byte count and round trips any text", () => {
    expect(bytesOf((b) => encodeText(b, "é1"))).toEqual([3, 0xc3, 0xa9, 0x31]);
    fc.assert(
      fc.property(fc.string({ unit: "grapheme" }), (text) => {
        const buffer = createBuffer();
        encodeText(buffer, text);
        expect(decodeText(buffer)).toBe(text);
      }),
    );
  });

  it("reads invalid UTF-8 with replacement characters", () => {
    expect(decodeText(createBuffer([2, 0xff, 0x41]))).toBe("\ufffdA");
  });

  it("carries an id as its 16 raw bytes", () => {
    const id = "AAECAwQFBgcICQoLDA0ODw" as Id;
    const bytes = bytesOf((b) => encodeId(b, id));
    expect(bytes).toEqual(Array.from({ length: 16 }, (_, i) => i));
    expect(decodeId(createBuffer(bytes))).toBe(id);
    expect(() => encodeId(createBuffer(), "short" as Id)).toThrow("Invalid Id");
  });
});
