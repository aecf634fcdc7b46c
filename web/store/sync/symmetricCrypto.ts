import { xchacha20poly1305 } from "@noble/ciphers/chacha.js";
import type { EncryptionKey } from "../types/ownerTypes";
import type { RandomBytes } from "../types/random";
import { err, ok, type Result } from "../types/result";

export interface SymmetricCryptoDecryptError {
  readonly type: "SymmetricCryptoDecryptError";
  readonly error: unknown;
}

/** XChaCha20-Poly1305 without associated data and with a fresh nonce per encryption. */
export interface SymmetricCrypto {
  readonly nonceLength: 24;
  readonly encrypt: (
    plaintext: Uint8Array,
    key: EncryptionKey,
  ) => { readonly nonce: Uint8Array; readonly ciphertext: Uint8Array };
  readonly decrypt: (
    ciphertext: Uint8Array,
    key: EncryptionKey,
    nonce: Uint8Array,
  ) => Result<Uint8Array, SymmetricCryptoDecryptError>;
}

export const createSymmetricCrypto = (randomBytes: RandomBytes): SymmetricCrypto => ({
  nonceLength: 24,
  encrypt: (plaintext, key) => {
    const nonce = randomBytes.create(24);
    return { nonce, ciphertext: xchacha20poly1305(key, nonce).encrypt(plaintext) };
  },
  decrypt: (ciphertext, key, nonce) => {
    try {
      return ok(xchacha20poly1305(key, nonce).decrypt(ciphertext));
    } catch (error) {
      return err({ type: "SymmetricCryptoDecryptError", error });
    }
  },
});
