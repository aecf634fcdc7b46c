import { Packr } from "msgpackr";

// Plain maps without records and the shortest map headers: the same bytes as
// every other writer of the format, so sizes and encoded values agree across devices.
const packr = new Packr({ useRecords: false, variableMapSize: true });

export const packMessagePack = (value: unknown): Uint8Array => packr.pack(value);

export const unpackMessagePack = (bytes: Uint8Array): unknown => packr.unpack(bytes);
