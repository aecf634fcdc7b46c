import { describe, expect, it } from "vitest";
import * as Base from "./baseTypes";
import { Base64Url } from "./base64Url";
import { id, Id, IdBytes } from "./id";
import { EncryptionKey, Mnemonic, OwnerId, OwnerSecret, OwnerWriteKey } from "./ownerTypes";
import {
  between,
  Finite,
  Int,
  lessThanOrEqualTo,
  Negative,
  NonNaN,
  NonNegative,
  NonNegativeInt,
  NonPositive,
  Positive,
  PositiveInt,
  Trimmed,
} from "./refinements";
import { BooleanFlag } from "./storeTypes";
import {
  CurrencyCode,
  DateIso,
  Int64,
  Int64String,
  Json,
  RequiredText,
  SimpleName,
  SimplePassword,
  UrlSafeString,
} from "./stringTypes";
import type { AnyType } from "./type";
import { formatTypeError } from "./typeErrorFormat";

type Case = [name: string, type: AnyType, input: unknown, error: Record<string, unknown> | null, message?: string];

const x1000 = "x".repeat(1000);
const x1001 = "x".repeat(1001);
const validId = "AAECAwQFBgcICQoLDA0ODw";
const words24 = `${"abandon ".repeat(23)}art`;
const words12 = `${"abandon ".repeat(11)}about`;

const cases: ReadonlyArray<Case> = [
  ["RequiredText of 1 character", RequiredText, "a", null],
  ["RequiredText of 1000 characters", RequiredText, x1000, null],
  ["RequiredText keeps surrounding spaces", RequiredText, "  a  ", null],
  [
    "RequiredText of the empty text",
    RequiredText,
    "",
    { type: "MinLength", value: "", min: 1 },
    'The value "" does not meet the minimum length of 1.',
  ],
  [
    "RequiredText of 1001 characters",
    RequiredText,
    x1001,
    { type: "MaxLength", value: x1001, max: 1000 },
    `The value "${x1001}" exceeds the maximum length of 1000.`,
  ],
  ["RequiredText of a number", RequiredText, 5, { type: "String", value: 5 }, "A value 5 is not a string."],
  ["Trimmed", Trimmed, "a b", null],
  ["Trimmed with a leading space", Trimmed, " a", { type: "Trimmed", value: " a" }, 'The value " a" must be trimmed.'],
  ["Trimmed with a trailing no-break space", Trimmed, "a\u00a0", { type: "Trimmed", value: "a\u00a0" }],
  ["Trimmed with a leading byte order mark", Trimmed, "\ufeffa", { type: "Trimmed", value: "\ufeffa" }],
  ["Trimmed with a line separator", Trimmed, "a\u2028", { type: "Trimmed", value: "a\u2028" }],
  ["DateIso", DateIso, "2024-02-29T23:59:59.999Z", null],
  [
    "DateIso without milliseconds",
    DateIso,
    "2024-01-01T00:00:00Z",
    { type: "DateIso", value: "2024-01-01T00:00:00Z" },
    'The value "2024-01-01T00:00:00Z" is not a valid ISO 8601 date string.',
  ],
  ["DateIso with an offset", DateIso, "2024-01-01T00:00:00.000+01:00", { type: "DateIso", value: "2024-01-01T00:00:00.000+01:00" }],
  ["DateIso with month 13", DateIso, "2024-13-01T00:00:00.000Z", { type: "DateIso", value: "2024-13-01T00:00:00.000Z" }],
  ["DateIso of 30 February", DateIso, "2023-02-30T00:00:00.000Z", { type: "DateIso", value: "2023-02-30T00:00:00.000Z" }],
  ["UrlSafeString", UrlSafeString, "a-b_C9", null],
  [
    "UrlSafeString with a slash",
    UrlSafeString,
    "a/b",
    { type: "Regex", value: "a/b", name: "UrlSafeString", pattern: "^[A-Za-z0-9_-]+$" },
    'The value "a/b" does not match the pattern for UrlSafeString: ^[A-Za-z0-9_-]+$.',
  ],
  ["SimpleName of 64 characters", SimpleName, "a".repeat(64), null],
  ["SimpleName of 65 characters", SimpleName, "a".repeat(65), { type: "SimpleName", value: "a".repeat(65) }],
  ["Base64Url of the empty text", Base64Url, "", null],
  ["Base64Url", Base64Url, "AQID", null],
  ["Base64Url with padding", Base64Url, "AQ==", { type: "Base64Url", value: "AQ==" }],
  ["Base64Url with spare bits set", Base64Url, "AR", { type: "Base64Url", value: "AR" }],
  ["Base64Url of one character", Base64Url, "A", { type: "Base64Url", value: "A" }],
  ["Id", Id, validId, null],
  ["Id of 21 characters", Id, validId.slice(1), { type: "Id", value: validId.slice(1) }, `The value "${validId.slice(1)}" is not a valid Id.`],
  ["Id of 23 characters", Id, `${validId}A`, { type: "Id", value: `${validId}A` }],
  ["Id whose last character has spare bits", Id, `${validId.slice(0, 21)}x`, { type: "Id", value: `${validId.slice(0, 21)}x` }],
  ["Id with +", Id, `+${validId.slice(1)}`, { type: "Id", value: `+${validId.slice(1)}` }],
  ["Id with /", Id, `/${validId.slice(1)}`, { type: "Id", value: `/${validId.slice(1)}` }],
  ["table id", id("Recipe"), validId, null],
  [
    "table id of abc",
    id("Recipe"),
    "abc",
    { type: "TableId", value: "abc", table: "Recipe" },
    'Invalid Id for table Recipe: "abc".',
  ],
  ["table id of a number", id("Recipe"), 1, { type: "String", value: 1 }],
  ["IdBytes", IdBytes, new Uint8Array(16), null],
  [
    "IdBytes of 15 bytes",
    IdBytes,
    new Uint8Array(15),
    { type: "IdBytes", value: new Uint8Array(15), parentError: { type: "Length", value: new Uint8Array(15), exact: 16 } },
  ],
  ["Mnemonic of 24 words", Mnemonic, words24, null],
  ["Mnemonic of 12 words", Mnemonic, words12, null],
  ["Mnemonic with a doubled space", Mnemonic, words12.replace(" ", "  "), { type: "Mnemonic", value: words12.replace(" ", "  ") }],
  ["Mnemonic in upper case", Mnemonic, words12.toUpperCase(), { type: "Mnemonic", value: words12.toUpperCase() }],
  ["Mnemonic with a wrong checksum word", Mnemonic, `${"abandon ".repeat(11)}abandon`, { type: "Mnemonic", value: `${"abandon ".repeat(11)}abandon` }],
  ["Mnemonic of 13 words", Mnemonic, `${words12} abandon`, { type: "Mnemonic", value: `${words12} abandon` }],
  ["Mnemonic with a leading space", Mnemonic, ` ${words12}`, { type: "Trimmed", value: ` ${words12}` }],
  ["Mnemonic of the empty text", Mnemonic, "", { type: "MinLength", value: "", min: 1 }],
  ["Int", Int, 2 ** 53 - 1, null],
  ["Int of 1.5", Int, 1.5, { type: "Int", value: 1.5 }, "The value 1.5 must be an integer."],
  ["Int of 2^53", Int, 2 ** 53, { type: "Int", value: 2 ** 53 }],
  ["Int of a text", Int, "1", { type: "Number", value: "1" }, 'A value "1" is not a number.'],
  ["NonNegative of -1", NonNegative, -1, { type: "NonNegative", value: -1 }, "The value -1 must be non-negative (≥ 0)."],
  ["Positive of 0", Positive, 0, { type: "Positive", value: 0 }, "The value 0 must be positive (> 0)."],
  ["NonPositive of 1", NonPositive, 1, { type: "NonPositive", value: 1 }, "The value 1 must be non-positive (≤ 0)."],
  ["Negative of 0", Negative, 0, { type: "Negative", value: 0 }, "The value 0 must be negative (< 0)."],
  ["NonNegativeInt of -0.5 fails as Int first", NonNegativeInt, -0.5, { type: "Int", value: -0.5 }],
  ["PositiveInt of 0", PositiveInt, 0, { type: "Positive", value: 0 }],
  ["Number accepts NaN", Base.Number, Number.NaN, null],
  ["NonNaN", NonNaN, Number.NaN, { type: "NonNaN", value: Number.NaN }, "The value must not be NaN."],
  ["Finite", Finite, Infinity, { type: "Finite", value: Infinity }, "The value Infinity must be finite."],
  ["LessThanOrEqualTo 10", lessThanOrEqualTo(10)(Base.Number), 11, { type: "LessThanOrEqualTo", value: 11, max: 10 }, "The value 11 is not <= 10."],
  ["Between 1-5 of 5", between(1, 5)(Base.Number), 5, null],
  ["Between 1-5 of 6", between(1, 5)(Base.Number), 6, { type: "Between", value: 6, min: 1, max: 5 }, "The value 6 is not between 1 and 5, inclusive."],
  ["CurrencyCode", CurrencyCode, "EUR", null],
  ["CurrencyCode in lower case", CurrencyCode, "eur", { type: "CurrencyCode", value: "eur" }, 'Invalid currency code: "eur".'],
  ["Int64", Int64, 2n ** 63n - 1n, null],
  ["Int64 beyond", Int64, 2n ** 63n, { type: "Int64", value: 2n ** 63n }, "The value 9223372036854775808 is not a valid 64-bit signed integer (Int64)."],
  ["Int64String", Int64String, "-9223372036854775808", null],
  ["Int64String beyond", Int64String, "9223372036854775808", { type: "Int64String", value: "9223372036854775808" }, 'The value "9223372036854775808" is not a valid Int64 string.'],
  ["Int64String of a fraction", Int64String, "1.5", { type: "Int64String", value: "1.5" }],
  ["Json", Json, '{"a":[1]}', null],
  ["SimplePassword", SimplePassword, "12345678", null],
  [
    "SimplePassword of 7 characters",
    SimplePassword,
    "1234567",
    { type: "SimplePassword", value: "1234567", parentError: { type: "MinLength", value: "1234567", min: 8 } },
    'Invalid password: The value "1234567" does not meet the minimum length of 8.',
  ],
  ["EncryptionKey", EncryptionKey, new Uint8Array(32), null],
  ["OwnerWriteKey", OwnerWriteKey, new Uint8Array(16), null],
  [
    "OwnerSecret of 31 bytes",
    OwnerSecret,
    new Uint8Array(31),
    {
      type: "OwnerSecret",
      value: new Uint8Array(31),
      parentError: { type: "Length", value: new Uint8Array(31), exact: 32 },
    },
  ],
  [
    "OwnerId",
    OwnerId,
    "x",
    { type: "OwnerId", value: "x", parentError: { type: "Id", value: "x" } },
  ],
  ["BooleanFlag of 1", BooleanFlag, 1, null],
  [
    "BooleanFlag of 2",
    BooleanFlag,
    2,
    {
      type: "Union",
      value: 2,
      errors: [
        { type: "Literal", value: 2, expected: 0 },
        { type: "Literal", value: 2, expected: 1 },
      ],
    },
    "Value 2 does not match any member of the union.\nErrors:\n" +
      "  1. The value 2 is not strictly equal to the expected literal: 0.\n" +
      "  2. The value 2 is not strictly equal to the expected literal: 1.",
  ],
];

describe("store value types", () => {
  it.each(cases as Case[])("%s", (_, type, input, error, message) => {
    const result = type.fromUnknown(input);
    if (error === null) {
      expect(result).toEqual({ ok: true, value: input });
      expect(result.ok && result.value).toBe(input);
      return;
    }
    expect(result).toEqual({ ok: false, error });
    if (message !== undefined && !result.ok) expect(formatTypeError(result.error)).toBe(message);
  });

  it("reports invalid JSON with the parser's message", () => {
    const result = Json.fromUnknown("{");
    expect(result).toEqual({ ok: false, error: { type: "Json", value: "{", message: expect.any(String) } });
    if (!result.ok)
      expect(formatTypeError(result.error)).toBe(`Invalid JSON: "{". Error: ${(result.error as { message: string }).message}`);
  });

  it("never shows the words of a refused mnemonic in its messages or issues", () => {
    const words = `${"abandon ".repeat(11)}abandon`;
    const result = Mnemonic.fromUnknown(words);
    expect(!result.ok && formatTypeError(result.error)).toBe("Invalid BIP39 mnemonic: [secret].");
    const spaced = Mnemonic.fromUnknown(` ${words12}`);
    expect(!spaced.ok && formatTypeError(spaced.error)).toBe("The value [secret] must be trimmed.");
    for (const input of [words, ` ${words12}`]) {
      const issues = Mnemonic["~standard"].validate(input).issues ?? [];
      expect(issues).toHaveLength(1);
      expect(issues[0]!.message).not.toContain("abandon");
    }
  });

  it("never shows a key in its message", () => {
    const result = OwnerSecret.fromUnknown(new Uint8Array(31).fill(7));
    expect(!result.ok && formatTypeError(result.error)).toBe(
      "A value [secret] is not valid for type OwnerSecret.",
    );
  });
});
