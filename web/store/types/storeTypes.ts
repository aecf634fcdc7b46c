import * as Base from "./baseTypes";
import { array, recursive, record, union, type RecursiveType } from "./compositeTypes";
import { Finite } from "./refinements";
import type { InferType, Type } from "./type";

/** The numbers 0 and 1; a flag is true exactly when it is 1. */
export const BooleanFlag = union(0, 1);
export type BooleanFlag = InferType<typeof BooleanFlag>;

/** The only values a stored cell may hold. */
export const DbChangeValue = union(Base.Null, Base.String, Base.Number, Base.Uint8Array);
export type DbChangeValue = InferType<typeof DbChangeValue>;

export type JsonValue = string | number | boolean | null | ReadonlyArray<JsonValue> | { readonly [key: string]: JsonValue };

export const JsonValue: RecursiveType<Type<JsonValue, JsonValue>> = recursive(
  (): Type<JsonValue, JsonValue> =>
    union(Base.String, Finite, Base.Boolean, Base.Null, array(JsonValue), record(Base.String, JsonValue)) as Type<
      JsonValue,
      JsonValue
    >,
);
