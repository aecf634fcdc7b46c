import { mnemonicToSeedSync } from "@scure/bip39";
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { Id } from "../types/id";
import { Mnemonic, type OwnerSecret } from "../types/ownerTypes";
import { createRandomBytes } from "../types/random";
import { bytesToHex } from "../timestamps/timestamp";
import { createAppOwner, createOwnerSecret, deriveOwnerKey, mnemonicToOwnerSecret, ownerSecretToMnemonic } from "./ownerKeys";
import { padmeLength } from "./padme";

const secretArb = fc.uint8Array({ minLength: 32, maxLength: 32 }).map((b) => b as OwnerSecret);

describe("deriveOwnerKey", () => {
  // The published SLIP-0021 vectors, over the BIP39 seed of "all" twelve times.
  const seed = mnemonicToSeedSync("all all all all all all all all all all all all");
  it.each([
    [[], "dbf12b44133eaab506a740f6565cc117228cbf1dd70635cfa8ddfdc9af734756"],
    [["SLIP-0021"], "1d065e3ac1bbe5c7fad32cf2305f7d709dc070d672044a19e610c77cdf33de0d"],
    [["SLIP-0021", "Master encryption key"], "ea163130e35bbafdf5ddee97a17b39cef2be4b4f390180d65b54cf05c6a82fde"],
    [["SLIP-0021", "Authentication key"], "47194e938ab24cc82bfa25f6486ed54bebe79c40ae2a5a32ea6db294d81861a6"],
  ])("derives the known key for %j", (labels, hex) => {
    expect(bytesToHex(deriveOwnerKey(seed, labels))).toBe(hex);
  });
});

describe("owner", () => {
  it("derives the same id and keys from the same secret, and different ones from another", () => {
    fc.assert(
      fc.property(secretArb, (secret) => {
        const owner = createAppOwner(secret);
        expect(createAppOwner(Uint8Array.from(secret) as OwnerSecret)).toEqual(owner);
        expect(Id.is(owner.id)).toBe(true);
        expect(owner.encryptionKey.length).toBe(32);
        expect(owner.writeKey.length).toBe(16);
        expect(owner.type).toBe("AppOwner");
        expect(Mnemonic.is(owner.mnemonic)).toBe(true);
      }),
      { numRuns: 20 },
    );
    const a = createAppOwner(new Uint8Array(32) as OwnerSecret);
    const b = createAppOwner(new Uint8Array(32).fill(1) as OwnerSecret);
    expect(a.id).not.toBe(b.id);
    expect(a.encryptionKey).not.toEqual(b.encryptionKey);
  });

  it("pins the derivation paths: an owner of the zero secret", () => {
    const secret = new Uint8Array(32) as OwnerSecret;
    const owner = createAppOwner(secret);
    expect(owner.id).toBe(
      Buffer.from(deriveOwnerKey(secret, ["Darvo", "OwnerIdBytes"]).slice(0, 16)).toString("base64url"),
    );
    expect(owner.encryptionKey).toEqual(deriveOwnerKey(secret, ["Darvo", "OwnerEncryptionKey"]));
    expect(owner.writeKey).toEqual(deriveOwnerKey(secret, ["Darvo", "OwnerWriteKey"]).slice(0, 16));
    expect(owner.mnemonic).toBe(`${"abandon ".repeat(23)}art`);
  });

  it("restores the same owner from its mnemonic on another device", () => {
    fc.assert(
      fc.property(secretArb, (secret) => {
        const mnemonic = ownerSecretToMnemonic(secret);
        expect(mnemonic.split(" ")).toHaveLength(24);
        const restored = mnemonicToOwnerSecret(mnemonic);
        expect(restored).toEqual({ ok: true, value: secret });
        if (restored.ok) expect(createAppOwner(restored.value)).toEqual(createAppOwner(secret));
      }),
      { numRuns: 20 },
    );
  });

  it("accepts shorter mnemonics as shorter secrets", () => {
    const twelve = mnemonicToOwnerSecret("legal winner thank year wave sausage worth useful legal winner thank yellow");
    expect(twelve).toEqual({ ok: true, value: new Uint8Array(16).fill(0x7f) });
  });

  it.each([
    ["a wrong checksum word", `${"abandon ".repeat(23)}abandon`],
    ["an unknown word", `${"abandon ".repeat(23)}zzz`],
    ["13 words", `${"abandon ".repeat(12)}about`],
  ])("refuses %s without repeating the words", (_, mnemonic) => {
    expect(mnemonicToOwnerSecret(mnemonic)).toEqual({ ok: false, error: { type: "InvalidMnemonic" } });
  });

  it("makes 32 fresh random bytes per secret", () => {
    const random = createRandomBytes();
    const a = createOwnerSecret(random);
    expect(a.length).toBe(32);
    expect(createOwnerSecret(random)).not.toEqual(a);
  });
});

describe("padmeLength", () => {
  it.each([
    [-5, 0],
    [0, 0],
    [1, 1],
    [8, 8],
    [9, 10],
    [17, 18],
    [33, 36],
    [65, 72],
    [100, 104],
    [129, 144],
    [1000, 1024],
    [5000, 5120],
    [100000, 100352],
  ])("pads %d bytes to %d", (n, padded) => {
    expect(padmeLength(n)).toBe(padded);
  });

  it.each([1, 2, 3, 4, 5, 6, 7, 8, 10, 16, 32, 64, 128, 256, 1024])("leaves %d as it is", (n) => {
    expect(padmeLength(n)).toBe(n);
  });

  it("never shrinks, adds at most 12%, and is stable", () => {
    fc.assert(
      fc.property(fc.integer({ min: 1, max: 2 ** 40 }), (n) => {
        const padded = padmeLength(n);
        expect(padded).toBeGreaterThanOrEqual(n);
        expect(padded).toBeLessThanOrEqual(n * 1.125);
        expect(padmeLength(padded)).toBe(padded);
      }),
    );
  });
});
