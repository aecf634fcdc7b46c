import { hmac } from "@noble/hashes/hmac.js";
import { sha512 } from "@noble/hashes/sha2.js";
import { entropyToMnemonic, mnemonicToEntropy } from "@scure/bip39";
import { wordlist } from "@scure/bip39/wordlists/english.js";
import { idBytesToId } from "../types/id";
import type {
  Mnemonic,
  OwnerEncryptionKey,
  OwnerId,
  OwnerIdBytes,
  OwnerSecret,
  OwnerWriteKey,
} from "../types/ownerTypes";
import type { RandomBytes } from "../types/random";
import { err, ok, type Result } from "../types/result";

/** The owner of the local database; every field but `type` comes from one secret. */
export interface AppOwner {
  readonly type: "AppOwner";
  readonly id: OwnerId;
  readonly encryptionKey: OwnerEncryptionKey;
  readonly writeKey: OwnerWriteKey;
  readonly mnemonic: Mnemonic | null;
}

export const createOwnerSecret = (randomBytes: RandomBytes): OwnerSecret => randomBytes.create(32) as OwnerSecret;

export const ownerSecretToMnemonic = (secret: OwnerSecret): Mnemonic =>
  entropyToMnemonic(secret, wordlist) as Mnemonic;

/** Deliberately says nothing about the words: a near miss is still most of a secret. */
interface MnemonicToOwnerSecretError {
  readonly type: "InvalidMnemonic";
}

export const mnemonicToOwnerSecret = (mnemonic: string): Result<OwnerSecret, MnemonicToOwnerSecretError> => {
  try {
    return ok(mnemonicToEntropy(mnemonic, wordlist) as OwnerSecret);
  } catch {
    return err({ type: "InvalidMnemonic" });
  }
};

const encoder = new TextEncoder();

/** SLIP-0021: a 32-byte key for a path of text labels. */
export const deriveOwnerKey = (secret: OwnerSecret | Uint8Array, labels: ReadonlyArray<string>): Uint8Array => {
  let node = hmac(sha512, encoder.encode("Symmetric key seed"), secret);
  for (const label of labels) {
    const data = new Uint8Array(1 + encoder.encode(label).length);
    data.set(encoder.encode(label), 1);
    node = hmac(sha512, node.subarray(0, 32), data);
  }
  return node.slice(32, 64);
};

// Both words are part of the format: devices share data only if they derive alike.
const pathRoot = "Darvo";

export const createAppOwner = (secret: OwnerSecret): AppOwner => ({
  type: "AppOwner",
  id: idBytesToId(deriveOwnerKey(secret, [pathRoot, "OwnerIdBytes"]).slice(0, 16) as OwnerIdBytes) as OwnerId,
  encryptionKey: deriveOwnerKey(secret, [pathRoot, "OwnerEncryptionKey"]) as OwnerEncryptionKey,
  writeKey: deriveOwnerKey(secret, [pathRoot, "OwnerWriteKey"]).slice(0, 16) as OwnerWriteKey,
  mnemonic: ownerSecretToMnemonic(secret),
});
