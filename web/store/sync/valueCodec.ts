import { decodeBase64Url, encodeBase64Url, isCanonicalBase64Url } from "../types/base64Url";
import type { Id } from "../types/id";
import { packMessagePack, unpackMessagePack } from "../types/messagePack";
import { JsonValue, type DbChangeValue } from "../types/storeTypes";
import { DateIso } from "../types/stringTypes";
import type { ByteBuffer } from "./buffer";
import { decodeBytes, decodeId, decodeText, decodeVarint, encodeBytes, encodeId, encodeText, encodeVarint } from "./encoding";

/** The tag in front of every encoded column value; 0 to 19 stand for themselves. */
const ProtocolValueType = {
  String: 20,
  Number: 21,
  Null: 22,
  Bytes: 23,
  NonNegativeInt: 30,
  EmptyString: 31,
  Base64Url: 32,
  Id: 33,
  Json: 34,
  DateIsoWithNonNegativeTime: 35,
  DateIsoWithNegativeTime: 36,
} as const;

const smallIntLimit = 20;

const isNonNegativeInt = (value: number): boolean => Number.isSafeInteger(value) && value >= 0;

/**
 * The JSON tag carries a parsed value, so it is used only when the receiver
 * rebuilds the identical text from it. A text such as {"__proto__":1} parses
 * and re-serialises to itself, yet does not survive the packed form.
 */
const packedJson = (text: string): Uint8Array | null => {
  // Compact JSON starts like this; skipping the parser's exception for
  // ordinary texts keeps encoding fast.
  if (!/^[[{"\-0-9tfn]/.test(text)) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (JSON.stringify(parsed) !== text) return null;
  const packed = packMessagePack(parsed);
  try {
    return JSON.stringify(unpackMessagePack(packed)) === text ? packed : null;
  } catch {
    return null;
  }
};

const encodeNumber = (buffer: ByteBuffer, value: number): void => {
  if (isNonNegativeInt(value)) {
    if (value < smallIntLimit) buffer.extend([value]);
    else {
      encodeVarint(buffer, ProtocolValueType.NonNegativeInt);
      encodeVarint(buffer, value);
    }
    return;
  }
  encodeVarint(buffer, ProtocolValueType.Number);
  buffer.extend(packMessagePack(value));
};

const encodeString = (buffer: ByteBuffer, value: string): void => {
  if (value === "") return encodeVarint(buffer, ProtocolValueType.EmptyString);
  if (DateIso.is(value)) {
    const time = Date.parse(value);
    if (time >= 0) {
      encodeVarint(buffer, ProtocolValueType.DateIsoWithNonNegativeTime);
      encodeVarint(buffer, time);
    } else {
      encodeVarint(buffer, ProtocolValueType.DateIsoWithNegativeTime);
      buffer.extend(packMessagePack(time));
    }
    return;
  }
  if (value.length === 22 && isCanonicalBase64Url(value)) {
    encodeVarint(buffer, ProtocolValueType.Id);
    return encodeId(buffer, value as Id);
  }
  const json = packedJson(value);
  if (json !== null) {
    encodeVarint(buffer, ProtocolValueType.Json);
    return encodeBytes(buffer, json);
  }
  if (isCanonicalBase64Url(value)) {
    encodeVarint(buffer, ProtocolValueType.Base64Url);
    return encodeBytes(buffer, decodeBase64Url(value)!);
  }
  encodeVarint(buffer, ProtocolValueType.String);
  encodeText(buffer, value);
};

export const encodeValue = (buffer: ByteBuffer, value: DbChangeValue): void => {
  if (value === null) encodeVarint(buffer, ProtocolValueType.Null);
  else if (typeof value === "string") encodeString(buffer, value);
  else if (typeof value === "number") encodeNumber(buffer, value);
  else {
    encodeVarint(buffer, ProtocolValueType.Bytes);
    encodeBytes(buffer, value);
  }
};

/** Byte count of the MessagePack number whose first byte is `head`. */
const packedNumberLength = (head: number): number => {
  if (head <= 0x7f || head >= 0xe0) return 1;
  switch (head) {
    case 0xcc:
    case 0xd0:
      return 2;
    case 0xcd:
    case 0xd1:
      return 3;
    case 0xca:
    case 0xce:
    case 0xd2:
      return 5;
    case 0xcb:
    case 0xcf:
    case 0xd3:
      return 9;
  }
  throw new Error("Invalid MessagePack number");
};

const decodePackedNumber = (buffer: ByteBuffer): number => {
  const head = buffer.unwrap()[0];
  if (head === undefined) throw new Error("Buffer parse ended prematurely");
  const value = unpackMessagePack(buffer.shiftN(packedNumberLength(head)));
  if (typeof value !== "number") throw new Error("Invalid MessagePack number");
  return value;
};

const dateFromMillis = (millis: number): string => {
  const date = new Date(millis);
  const text = Number.isNaN(date.getTime()) ? "" : date.toISOString();
  if (!DateIso.is(text)) throw new Error("Invalid DateIso");
  return text;
};

export const decodeValue = (buffer: ByteBuffer): DbChangeValue => {
  const tag = decodeVarint(buffer);
  if (tag < smallIntLimit) return tag;
  switch (tag) {
    case ProtocolValueType.String:
      return decodeText(buffer);
    case ProtocolValueType.Number:
      return decodePackedNumber(buffer);
    case ProtocolValueType.Null:
      return null;
    case ProtocolValueType.Bytes:
      return decodeBytes(buffer);
    case ProtocolValueType.NonNegativeInt:
      return decodeVarint(buffer);
    case ProtocolValueType.EmptyString:
      return "";
    case ProtocolValueType.Base64Url:
      return encodeBase64Url(decodeBytes(buffer));
    case ProtocolValueType.Id:
      return decodeId(buffer);
    case ProtocolValueType.Json: {
      const parsed = unpackMessagePack(decodeBytes(buffer));
      if (!JsonValue.is(parsed)) throw new Error("Invalid JSON value");
      return JSON.stringify(parsed);
    }
    case ProtocolValueType.DateIsoWithNonNegativeTime:
      return dateFromMillis(decodeVarint(buffer));
    case ProtocolValueType.DateIsoWithNegativeTime:
      return dateFromMillis(decodePackedNumber(buffer));
  }
  throw new Error("invalid ProtocolValueType");
};
