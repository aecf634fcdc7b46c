import { brand } from "./brand";
import * as Base from "./baseTypes";
import { maxLength, minLength, Trimmed } from "./refinements";
import { check, type InferType, type TypeErrorRecord } from "./type";

const isDateIso = (value: string): boolean => {
  if (value.length !== 24) return false;
  const time = Date.parse(value);
  return !Number.isNaN(time) && new Date(time).toISOString() === value;
};

/** A UTC instant as the 24-character text with milliseconds and "Z". */
export const DateIso = brand("DateIso", Base.String, (value) =>
  check<string, TypeErrorRecord<"DateIso">>(isDateIso(value), value, () => ({ type: "DateIso", value })),
);
export type DateIso = InferType<typeof DateIso>;

interface RegexError<Name extends string = string> extends TypeErrorRecord<"Regex"> {
  readonly name: Name;
  readonly pattern: string;
}

/** A brand that accepts texts matching `pattern`; fails with a "Regex" error. */
export const regex = <Name extends string>(name: Name, pattern: RegExp) =>
  brand(name, Base.String, (value) =>
    check<string, RegexError<Name>>(pattern.test(value), value, () => ({
      type: "Regex",
      value,
      name,
      pattern: pattern.source,
    })),
  );

export const UrlSafeString = regex("UrlSafeString", /^[A-Za-z0-9_-]+$/);
export type UrlSafeString = InferType<typeof UrlSafeString>;

export const SimpleName = brand("SimpleName", UrlSafeString, (value) =>
  check<typeof value, TypeErrorRecord<"SimpleName">>(value.length >= 1 && value.length <= 64, value, () => ({
    type: "SimpleName",
    value,
  })),
);
export type SimpleName = InferType<typeof SimpleName>;

export const CurrencyCode = brand("CurrencyCode", Base.String, (value) =>
  check<string, TypeErrorRecord<"CurrencyCode">>(/^[A-Z]{3}$/.test(value), value, () => ({
    type: "CurrencyCode",
    value,
  })),
);
export type CurrencyCode = InferType<typeof CurrencyCode>;

interface JsonError extends TypeErrorRecord<"Json"> {
  readonly message: string;
}

export const Json = brand("Json", Base.String, (value) => {
  try {
    JSON.parse(value);
    return check<string, JsonError>(true, value, () => ({ type: "Json", value, message: "" }));
  } catch (thrown) {
    const message = thrown instanceof Error ? thrown.message : String(thrown);
    return check<string, JsonError>(false, value, () => ({ type: "Json", value, message }));
  }
});
export type Json = InferType<typeof Json>;

const int64Min = -(2n ** 63n);
const int64Max = 2n ** 63n - 1n;
const isInt64 = (value: bigint): boolean => value >= int64Min && value <= int64Max;

export const Int64 = brand("Int64", Base.BigInt, (value) =>
  check<bigint, TypeErrorRecord<"Int64">>(isInt64(value), value, () => ({ type: "Int64", value })),
);
export type Int64 = InferType<typeof Int64>;

const NonEmptyTrimmed = minLength(1)(Trimmed);

const isInt64Text = (value: string): boolean => {
  try {
    return isInt64(globalThis.BigInt(value));
  } catch {
    return false;
  }
};

/** A 64-bit signed integer written as text. */
export const Int64String = brand("Int64String", NonEmptyTrimmed, (value) =>
  check<typeof value, TypeErrorRecord<"Int64String">>(isInt64Text(value), value, () => ({
    type: "Int64String",
    value,
  })),
);
export type Int64String = InferType<typeof Int64String>;

export const SimplePassword = brand("SimplePassword", minLength(8)(maxLength(64)(Trimmed)));
export type SimplePassword = InferType<typeof SimplePassword>;

/** 1 to 1000 UTF-16 code units, not trimmed. */
export const RequiredText = minLength(1)(maxLength(1000)(Base.String));
export type RequiredText = InferType<typeof RequiredText>;
