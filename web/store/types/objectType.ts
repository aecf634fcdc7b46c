import * as Base from "./baseTypes";
import { isOptionalType, isPlainRecord, optional, type OptionalType } from "./compositeTypes";
import { err, ok, type Result } from "./result";
import { createType, type AnyType, type InferInput, type InferType, type Type, type TypeErrorRecord } from "./type";

export type ObjectProps = Readonly<Record<string, AnyType>>;

type OptionalKeys<P> = { [K in keyof P]: P[K] extends { readonly optional: true } ? K : never }[keyof P];
type RequiredKeys<P> = Exclude<keyof P, OptionalKeys<P>>;
type Simplify<T> = { [K in keyof T]: T[K] } & {};

export type ObjectOutput<P extends ObjectProps> = Simplify<
  { readonly [K in RequiredKeys<P>]: InferType<P[K]> } & { readonly [K in OptionalKeys<P>]?: InferType<P[K]> }
>;
export type ObjectInput<P extends ObjectProps> = Simplify<
  { readonly [K in RequiredKeys<P>]: InferInput<P[K]> } & { readonly [K in OptionalKeys<P>]?: InferInput<P[K]> }
>;

export interface ObjectError extends TypeErrorRecord<"Object"> {
  readonly reason:
    | { readonly kind: "NotObject" }
    | { readonly kind: "ExtraKeys"; readonly extraKeys: ReadonlyArray<string> }
    | { readonly kind: "Props"; readonly errors: Readonly<Record<string, TypeErrorRecord>> };
}

export type ObjectType<P extends ObjectProps> = Type<ObjectOutput<P>, ObjectInput<P>, ObjectError, ObjectOutput<P>> & {
  readonly props: P;
};

const hasOwn = (record: object, key: string): boolean => Object.prototype.hasOwnProperty.call(record, key);

export const object = <P extends ObjectProps>(props: P): ObjectType<P> => {
  const declared = Object.keys(props);
  const validateProps = (
    input: Record<string, unknown>,
    fromParent: boolean,
  ): Result<ObjectOutput<P>, ObjectError> => {
    const out: Record<string, unknown> = {};
    const errors: Record<string, TypeErrorRecord> = {};
    let failed = false;
    for (const key of declared) {
      const type = props[key] as AnyType;
      if (!hasOwn(input, key) && isOptionalType(type)) continue;
      const result = fromParent ? type.fromParent(input[key]) : type.fromUnknown(input[key]);
      if (result.ok) {
        if (hasOwn(input, key)) out[key] = result.value;
      } else {
        errors[key] = result.error;
        failed = true;
      }
    }
    return failed
      ? err({ type: "Object", value: input, reason: { kind: "Props", errors } })
      : ok(out as ObjectOutput<P>);
  };
  return createType(
    "Object",
    (value: unknown) => {
      if (!isPlainRecord(value)) return err<ObjectError>({ type: "Object", value, reason: { kind: "NotObject" } });
      const extraKeys = Object.keys(value).filter((key) => !hasOwn(props, key));
      const result = validateProps(value, false);
      if (extraKeys.length > 0) return err<ObjectError>({ type: "Object", value, reason: { kind: "ExtraKeys", extraKeys } });
      return result;
    },
    (value: ObjectOutput<P>) => validateProps(value as Record<string, unknown>, true),
    { props },
  );
};

type IsNullable<T> = T extends { readonly members: ReadonlyArray<unknown> }
  ? null extends InferType<T>
    ? true
    : false
  : false;

export type NullableAsOptional<P extends ObjectProps> = {
  readonly [K in keyof P]: IsNullable<P[K]> extends true ? OptionalType<P[K]> : P[K];
};

const isNullableUnion = (type: AnyType): boolean =>
  type.name === "Union" &&
  (type as unknown as { members: ReadonlyArray<AnyType> }).members.some(
    (member) => member === Base.Null || (member.name === "Literal" && (member as { expected?: unknown }).expected === null),
  );

/** An object whose nullable properties may also be left out. */
export const nullableAsOptional = <P extends ObjectProps>(props: P): ObjectType<NullableAsOptional<P>> =>
  object(
    Object.fromEntries(
      Object.entries(props).map(([key, type]) => [key, isNullableUnion(type) ? optional(type) : type]),
    ) as NullableAsOptional<P>,
  );

/** The object type without the named properties. */
export const omit = <P extends ObjectProps, K extends keyof P & string>(
  type: ObjectType<P>,
  ...keys: ReadonlyArray<K>
): ObjectType<Omit<P, K>> =>
  object(Object.fromEntries(Object.entries(type.props).filter(([key]) => !keys.includes(key as K))) as Omit<P, K>);
