import { packMessagePack } from "./messagePack";
import { SecretErrorMark, type TypeErrorRecord } from "./typeErrorRecord";

/** Error types whose rejected value is a secret (or most of one). */
const secretErrorTypes: ReadonlySet<string> = new Set([
  "Mnemonic",
  "Entropy",
  "EncryptionKey",
  "OwnerSecret",
  "OwnerEncryptionKey",
  "OwnerWriteKey",
]);

const hidden = "[secret]";

/** How a value appears inside a message. */
const renderValue = (value: unknown): string => {
  if (value === null) return "null";
  if (value === undefined) return "undefined";
  if (typeof value === "string") return `"${value}"`;
  // JSON writes NaN and the infinities as null: they have no JSON form of their own.
  if (typeof value === "number" && !Number.isFinite(value)) return String(value);
  try {
    const json = JSON.stringify(value);
    if (typeof json === "string") return json;
  } catch {
    // no JSON form (a BigInt, a cycle): plain text below
  }
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
};

const baseTypeNames: ReadonlySet<string> = new Set([
  "String",
  "Number",
  "BigInt",
  "Boolean",
  "Undefined",
  "Null",
  "Function",
  "Uint8Array",
]);

type Fields = Record<string, unknown> & TypeErrorRecord;
type Reason = { readonly kind: string } & Record<string, unknown>;

const plain = (value: unknown): string => {
  try {
    return String(value);
  } catch {
    return renderValue(value);
  }
};

/** The English text of an error record. `redact` hides every rejected value. */
export const formatTypeError = (error: TypeErrorRecord, redact = false): string => {
  const e = error as Fields;
  const hide = redact || secretErrorTypes.has(e.type) || SecretErrorMark in e;
  const v = hide ? hidden : renderValue(e.value);
  const nested = (inner: unknown): string => formatTypeError(inner as TypeErrorRecord, redact);
  const reason = e["reason"] as Reason | undefined;

  if (baseTypeNames.has(e.type)) return `A value ${v} is not a ${e.type.toLowerCase()}.`;
  switch (e.type) {
    case "InstanceOf":
      return `The value ${v} is not an instance of ${plain(e["ctor"])}.`;
    case "DarvoType":
      return `Value ${v} is not a valid Darvo Type.`;
    case "CurrencyCode":
      return `Invalid currency code: ${v}.`;
    case "DateIso":
      return `The value ${v} is not a valid ISO 8601 date string.`;
    case "Trimmed":
      return `The value ${v} must be trimmed.`;
    case "MinLength":
      return `The value ${v} does not meet the minimum length of ${plain(e["min"])}.`;
    case "MaxLength":
      return `The value ${v} exceeds the maximum length of ${plain(e["max"])}.`;
    case "Length":
      return `The value ${v} does not have the required length of ${plain(e["exact"])}.`;
    case "Mnemonic":
      return `Invalid BIP39 mnemonic: ${v}.`;
    case "Regex":
      return `The value ${v} does not match the pattern for ${plain(e["name"])}: ${plain(e["pattern"])}.`;
    case "Id":
      return `The value ${v} is not a valid Id.`;
    case "TableId":
      return `Invalid Id for table ${plain(e["table"])}: ${v}.`;
    case "Positive":
      return `The value ${v} must be positive (> 0).`;
    case "Negative":
      return `The value ${v} must be negative (< 0).`;
    case "NonPositive":
      return `The value ${v} must be non-positive (≤ 0).`;
    case "NonNegative":
      return `The value ${v} must be non-negative (≥ 0).`;
    case "Int":
      return `The value ${v} must be an integer.`;
    case "LessThanOrEqualTo":
      return `The value ${v} is not <= ${plain(e["max"])}.`;
    case "Between":
      return `The value ${v} is not between ${plain(e["min"])} and ${plain(e["max"])}, inclusive.`;
    case "NonNaN":
      return "The value must not be NaN.";
    case "Finite":
      return `The value ${v} must be finite.`;
    case "Literal":
      return `The value ${v} is not strictly equal to the expected literal: ${plain(e["expected"])}.`;
    case "Int64":
      return `The value ${v} is not a valid 64-bit signed integer (Int64).`;
    case "Int64String":
      return `The value ${v} is not a valid Int64 string.`;
    case "Json":
      return `Invalid JSON: ${v}. Error: ${plain(e["message"])}`;
    case "ValidMutationSize":
      return `The mutation size exceeds the maximum limit of 655360 bytes. The provided mutation has a size of ${encodedSize(e.value)} bytes.`;
    case "SimplePassword":
      return `Invalid password: ${nested(e["parentError"])}`;
    case "Array":
    case "Set":
      if (reason?.kind === "Element")
        return `Invalid element at index ${plain(reason["index"])}: ${nested(reason["error"])}`;
      return e.type === "Array"
        ? `Expected an array but received ${v}.`
        : `Expected a Set but received ${v}.`;
    case "Record":
      if (reason?.kind === "Key")
        return `Invalid key ${renderValue(reason["key"])}: ${nested(reason["error"])}`;
      if (reason?.kind === "Value")
        return `Invalid value for key ${renderValue(reason["key"])}: ${nested(reason["error"])}`;
      return `Expected a record (plain object) but received ${v}.`;
    case "Object":
      if (reason?.kind === "ExtraKeys")
        return `Unexpected extra keys: ${(reason["extraKeys"] as ReadonlyArray<string>).join(", ")}`;
      if (reason?.kind === "Props") {
        const errors = reason["errors"] as Record<string, TypeErrorRecord>;
        const lines = Object.entries(errors).map(([prop, inner]) => `\n- ${prop}: ${nested(inner)}`);
        return `Invalid object properties:${lines.join("")}`;
      }
      return `Expected a plain object but received ${v}`;
    case "Union": {
      const errors = e["errors"] as ReadonlyArray<TypeErrorRecord>;
      const lines = errors.map((inner, i) => `  ${i + 1}. ${nested(inner)}`);
      return `Value ${v} does not match any member of the union.\nErrors:\n${lines.join("\n")}`;
    }
    default:
      return `A value ${v} is not valid for type ${e.type}.`;
  }
};

const encodedSize = (value: unknown): number => {
  try {
    return packMessagePack(value).length;
  } catch {
    return Number.NaN;
  }
};
