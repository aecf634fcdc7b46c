import { setOwnProperty } from "../types/compositeTypes";
import { DbChange } from "../types/dbChange";
import type { EncryptionKey } from "../types/ownerTypes";
import { err, ok, type Result } from "../types/result";
import type { DbChangeValue } from "../types/storeTypes";
import { timestampEquals, timestampFromBytes, timestampToBytes, timestampBytesLength, type Timestamp } from "../timestamps/timestamp";
import { createBuffer } from "./buffer";
import { decodeBytes, decodeId, decodeText, decodeVarint, encodeBytes, encodeId, encodeText, encodeVarint } from "./encoding";
import { padmeLength } from "./padme";
import {
  protocolInvalidDataError,
  type EncryptedDbChangeMessage,
  type ProtocolInvalidDataError,
  type ProtocolTimestampMismatchError,
} from "./protocolTypes";
import type { SymmetricCrypto, SymmetricCryptoDecryptError } from "./symmetricCrypto";
import { decodeValue, encodeValue } from "./valueCodec";

const changeVersion = 1;

const flagIsInsert = 1;
const flagHasIsDelete = 2;
const flagIsDelete = 4;

/** A change on its way out, under the timestamp it was stamped with. */
export interface DbChangeMessage {
  readonly timestamp: Timestamp;
  readonly change: DbChange;
}

export type DecryptChangeError =
  | SymmetricCryptoDecryptError
  | ProtocolTimestampMismatchError
  | ProtocolInvalidDataError;

/** The plaintext of a change, padded to its Padmé length so sizes tell little. */
export const encodeChangePlaintext = (message: DbChangeMessage): Uint8Array => {
  const { timestamp, change } = message;
  const buffer = createBuffer();
  encodeVarint(buffer, changeVersion);
  buffer.extend(timestampToBytes(timestamp));
  const flags =
    (change.isInsert ? flagIsInsert : 0) |
    (change.isDelete !== null ? flagHasIsDelete : 0) |
    (change.isDelete === true ? flagIsDelete : 0);
  buffer.extend([flags]);
  encodeText(buffer, change.table);
  encodeId(buffer, change.id);
  const entries = Object.entries(change.values);
  encodeVarint(buffer, entries.length);
  for (const [column, value] of entries) {
    encodeText(buffer, column);
    encodeValue(buffer, value);
  }
  const length = buffer.getLength();
  buffer.extend(new Uint8Array(padmeLength(length) - length));
  return buffer.unwrap();
};

/** Nonce, ciphertext length and ciphertext of one change. Cannot fail for a valid change. */
export const encryptChange = (
  crypto: SymmetricCrypto,
  message: DbChangeMessage,
  key: EncryptionKey,
): Uint8Array => {
  const { nonce, ciphertext } = crypto.encrypt(encodeChangePlaintext(message), key);
  const out = createBuffer();
  out.extend(nonce);
  encodeBytes(out, ciphertext);
  return out.unwrap().slice();
};

/** The change carried under `message.timestamp`, or why it cannot be trusted. Never throws. */
export const decryptChange = (
  crypto: SymmetricCrypto,
  message: EncryptedDbChangeMessage,
  key: EncryptionKey,
): Result<DbChange, DecryptChangeError> => {
  const data = message.change;
  let nonce: Uint8Array;
  let ciphertext: Uint8Array;
  try {
    const buffer = createBuffer(data);
    nonce = buffer.shiftN(crypto.nonceLength);
    ciphertext = decodeBytes(buffer);
  } catch (error) {
    return err(protocolInvalidDataError(data, error));
  }
  const decrypted = crypto.decrypt(ciphertext, key, nonce);
  if (!decrypted.ok) return decrypted;

  try {
    const buffer = createBuffer(decrypted.value);
    decodeVarint(buffer);
    const timestamp = timestampFromBytes(buffer.shiftN(timestampBytesLength));
    if (!timestampEquals(timestamp, message.timestamp))
      return err({ type: "ProtocolTimestampMismatchError", expected: message.timestamp, timestamp });
    const flags = buffer.shift();
    const table = decodeText(buffer);
    const id = decodeId(buffer);
    const count = decodeVarint(buffer);
    const values: Record<string, DbChangeValue> = {};
    for (let i = 0; i < count; i++) {
      const column = decodeText(buffer);
      // Column names come from another device.
      setOwnProperty(values, column, decodeValue(buffer));
    }
    const checked = DbChange.fromUnknown({
      table,
      id,
      values,
      isInsert: (flags & flagIsInsert) !== 0,
      isDelete: (flags & flagHasIsDelete) !== 0 ? (flags & flagIsDelete) !== 0 : null,
    });
    return checked.ok ? ok(checked.value) : err(protocolInvalidDataError(data, checked.error));
  } catch (error) {
    return err(protocolInvalidDataError(data, error));
  }
};
