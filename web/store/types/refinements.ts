import { brand } from "./brand";
import * as Base from "./baseTypes";
import { check, type InferType, type Type, type TypeErrorRecord } from "./type";

type Lengthy = Type<{ readonly length: number }, any, any, any>;
type Numeric = Type<number, any, any, any>;

interface MinLengthError extends TypeErrorRecord<"MinLength"> {
  readonly min: number;
}
interface MaxLengthError extends TypeErrorRecord<"MaxLength"> {
  readonly max: number;
}
interface LengthError extends TypeErrorRecord<"Length"> {
  readonly exact: number;
}

export const minLength =
  <N extends number>(min: N) =>
  <P extends Lengthy>(parent: P) =>
    brand(`MinLength${min}` as `MinLength${N}`, parent, (value: InferType<P>) =>
      check<InferType<P>, MinLengthError>(value.length >= min, value, () => ({ type: "MinLength", value, min })),
    );

export const maxLength =
  <N extends number>(max: N) =>
  <P extends Lengthy>(parent: P) =>
    brand(`MaxLength${max}` as `MaxLength${N}`, parent, (value: InferType<P>) =>
      check<InferType<P>, MaxLengthError>(value.length <= max, value, () => ({ type: "MaxLength", value, max })),
    );

export const length =
  <N extends number>(exact: N) =>
  <P extends Lengthy>(parent: P) =>
    brand(`Length${exact}` as `Length${N}`, parent, (value: InferType<P>) =>
      check<InferType<P>, LengthError>(value.length === exact, value, () => ({ type: "Length", value, exact })),
    );

/** A refinement whose error carries only its own name. */
const simple =
  <B extends string>(name: B, test: (value: number) => boolean) =>
  <P extends Numeric>(parent: P) =>
    brand(name, parent, (value: InferType<P>) =>
      check<InferType<P>, TypeErrorRecord<B>>(test(value), value, () => ({ type: name, value })),
    );

const int = simple("Int", (value) => Number.isSafeInteger(value));
const nonNegative = simple("NonNegative", (value) => value >= 0);
const positive = simple("Positive", (value) => value > 0);
const nonPositive = simple("NonPositive", (value) => value <= 0);
const negative = simple("Negative", (value) => value < 0);
const nonNaN = simple("NonNaN", (value) => !Number.isNaN(value));
const finite = simple("Finite", (value) => Number.isFinite(value));

interface LessThanOrEqualToError extends TypeErrorRecord<"LessThanOrEqualTo"> {
  readonly max: number;
}
interface BetweenError extends TypeErrorRecord<"Between"> {
  readonly min: number;
  readonly max: number;
}

export const lessThanOrEqualTo =
  <N extends number>(max: N) =>
  <P extends Numeric>(parent: P) =>
    brand(`LessThanOrEqualTo${max}` as `LessThanOrEqualTo${N}`, parent, (value: InferType<P>) =>
      check<InferType<P>, LessThanOrEqualToError>(value <= max, value, () => ({
        type: "LessThanOrEqualTo",
        value,
        max,
      })),
    );

export const between =
  <Min extends number, Max extends number>(min: Min, max: Max) =>
  <P extends Numeric>(parent: P) =>
    brand(`Between${min}-${max}` as `Between${Min}-${Max}`, parent, (value: InferType<P>) =>
      check<InferType<P>, BetweenError>(value >= min && value <= max, value, () => ({
        type: "Between",
        value,
        min,
        max,
      })),
    );

const trimmedTest = <P extends Type<string, any, any, any>>(parent: P) =>
  brand("Trimmed", parent, (value: InferType<P>) =>
    check<InferType<P>, TypeErrorRecord<"Trimmed">>(value.trim() === value, value, () => ({
      type: "Trimmed",
      value,
    })),
  );

export const Trimmed = trimmedTest(Base.String);
export const Int = int(Base.Number);
export const NonNegative = nonNegative(Base.Number);
export const Positive = positive(Base.Number);
export const NonPositive = nonPositive(Base.Number);
export const Negative = negative(Base.Number);
export const NonNaN = nonNaN(Base.Number);
export const Finite = finite(Base.Number);
export const NonNegativeInt = nonNegative(Int);
export const PositiveInt = positive(NonNegativeInt);

export type Trimmed = InferType<typeof Trimmed>;
export type Int = InferType<typeof Int>;
export type NonNegativeInt = InferType<typeof NonNegativeInt>;
export type PositiveInt = InferType<typeof PositiveInt>;

