import { validateMnemonic } from "@scure/bip39";
import { wordlist } from "@scure/bip39/wordlists/english.js";
import { brand } from "./brand";
import * as Base from "./baseTypes";
import { Id, IdBytes } from "./id";
import { length, minLength, Trimmed } from "./refinements";
import { check, type InferType, type TypeErrorRecord } from "./type";

const isMnemonic = (value: string): boolean => {
  try {
    return validateMnemonic(value, wordlist);
  } catch {
    return false;
  }
};

/** A BIP39 mnemonic over the English word list. Its messages never show the words. */
export const Mnemonic = brand(
  "Mnemonic",
  minLength(1)(Trimmed),
  (value) =>
    check<typeof value, TypeErrorRecord<"Mnemonic">>(isMnemonic(value), value, () => ({ type: "Mnemonic", value })),
  { secret: true },
);
export type Mnemonic = InferType<typeof Mnemonic>;

const secret = { secret: true } as const;

const Entropy = brand("Entropy", Base.Uint8Array, undefined, secret);
export type Entropy = InferType<typeof Entropy>;

export const EncryptionKey = brand("EncryptionKey", length(32)(Entropy), undefined, secret);
export type EncryptionKey = InferType<typeof EncryptionKey>;

export const OwnerId = brand("OwnerId", Id);
export type OwnerId = InferType<typeof OwnerId>;

export const OwnerIdBytes = brand("OwnerIdBytes", IdBytes);
export type OwnerIdBytes = InferType<typeof OwnerIdBytes>;

export const OwnerEncryptionKey = brand("OwnerEncryptionKey", EncryptionKey, undefined, secret);
export type OwnerEncryptionKey = InferType<typeof OwnerEncryptionKey>;

export const OwnerWriteKey = brand("OwnerWriteKey", length(16)(Entropy), undefined, secret);
export type OwnerWriteKey = InferType<typeof OwnerWriteKey>;

export const OwnerSecret = brand("OwnerSecret", length(32)(Entropy), undefined, secret);
export type OwnerSecret = InferType<typeof OwnerSecret>;
