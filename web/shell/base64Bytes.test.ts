import { describe, expect, it } from "vitest";
import { base64ToBytes } from "./base64Bytes";

describe("base64ToBytes", () => {
  const every = Uint8Array.from({ length: 256 }, (_, i) => i);
  it.each([
    ["nothing", new Uint8Array()],
    ["one byte, padded", Uint8Array.of(0xff)],
    ["two bytes, padded", Uint8Array.of(0x00, 0x80)],
    ["every byte value", every],
    ["a photo's worth", Uint8Array.from({ length: 150 * 1024 }, (_, i) => (i * 7919) & 0xff)],
  ])("gives back the bytes of %s", (_, bytes) => {
    expect(base64ToBytes(Buffer.from(bytes).toString("base64"))).toEqual(bytes);
  });

  it("refuses text that is not base64", () => {
    expect(() => base64ToBytes("not base64!")).toThrow();
  });
});
