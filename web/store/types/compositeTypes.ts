import * as Base from "./baseTypes";
import { err, ok, type Result } from "./result";
import {
  createType,
  isType,
  type AnyType,
  type InferError,
  type InferInput,
  type InferType,
  type Type,
  type TypeErrorRecord,
} from "./type";

/** Sets an own enumerable property; "__proto__" from outside stays an ordinary key. */
export const setOwnProperty = (record: Record<string, unknown>, key: string, value: unknown): void => {
  if (key === "__proto__")
    Object.defineProperty(record, key, { value, enumerable: true, writable: true, configurable: true });
  else record[key] = value;
};

/** A record of text keys that is no list, set, map, byte array or null. */
export const isPlainRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" &&
  value !== null &&
  !Array.isArray(value) &&
  !(value instanceof Set) &&
  !(value instanceof Map) &&
  !ArrayBuffer.isView(value);

type Literal = string | number | bigint | boolean | null | undefined;

interface LiteralError<T extends Literal = Literal> extends TypeErrorRecord<"Literal"> {
  readonly expected: T;
}

type LiteralType<T extends Literal> = Type<T, T, LiteralError<T>> & { readonly expected: T };

export const literal = <const T extends Literal>(expected: T): LiteralType<T> =>
  createType(
    "Literal",
    (value: unknown) =>
      value === expected ? ok(expected) : err<LiteralError<T>>({ type: "Literal", value, expected }),
    (value: unknown) => ok(value as T),
    { expected },
  );

type ElementReason =
  | { readonly kind: "Element"; readonly index: number; readonly error: TypeErrorRecord };

interface ArrayError extends TypeErrorRecord<"Array"> {
  readonly reason: { readonly kind: "NotArray" } | ElementReason;
}

type ArrayType<E extends AnyType> = Type<
  ReadonlyArray<InferType<E>>,
  ReadonlyArray<InferInput<E>>,
  ArrayError,
  ReadonlyArray<InferType<E>>
> & { readonly element: E };

const validateElements = <E extends AnyType>(
  elements: Iterable<unknown>,
  validate: (value: unknown) => Result<InferType<E>, TypeErrorRecord>,
): Result<Array<InferType<E>>, ElementReason> => {
  const out: Array<InferType<E>> = [];
  let index = 0;
  for (const element of elements) {
    const result = validate(element);
    if (!result.ok) return err({ kind: "Element", index, error: result.error });
    out.push(result.value);
    index++;
  }
  return ok(out);
};

export const array = <E extends AnyType>(element: E): ArrayType<E> => {
  const run = (value: unknown, validate: (v: unknown) => Result<InferType<E>, TypeErrorRecord>) => {
    if (!Array.isArray(value)) return err<ArrayError>({ type: "Array", value, reason: { kind: "NotArray" } });
    const result = validateElements<E>(value, validate);
    return result.ok ? ok(result.value) : err<ArrayError>({ type: "Array", value, reason: result.error });
  };
  return createType(
    "Array",
    (value: unknown) => run(value, element.fromUnknown),
    (value: ReadonlyArray<InferType<E>>) => run(value, element.fromParent),
    { element },
  );
};

interface SetError extends TypeErrorRecord<"Set"> {
  readonly reason: { readonly kind: "NotSet" } | ElementReason;
}

type SetType<E extends AnyType> = Type<
  ReadonlySet<InferType<E>>,
  ReadonlySet<InferInput<E>>,
  SetError,
  ReadonlySet<InferType<E>>
> & { readonly element: E };

const setType = <E extends AnyType>(element: E): SetType<E> => {
  const run = (value: unknown, validate: (v: unknown) => Result<InferType<E>, TypeErrorRecord>) => {
    if (!(value instanceof globalThis.Set)) return err<SetError>({ type: "Set", value, reason: { kind: "NotSet" } });
    const result = validateElements<E>(value, validate);
    return result.ok ? ok(value as ReadonlySet<InferType<E>>) : err<SetError>({ type: "Set", value, reason: result.error });
  };
  return createType(
    "Set",
    (value: unknown) => run(value, element.fromUnknown),
    (value: ReadonlySet<InferType<E>>) => run(value, element.fromParent),
    { element },
  );
};
export { setType as set };

interface RecordError extends TypeErrorRecord<"Record"> {
  readonly reason:
    | { readonly kind: "NotRecord" }
    | { readonly kind: "Key" | "Value"; readonly key: string; readonly error: TypeErrorRecord };
}

type RecordType<K extends Type<string, any, any, any>, V extends AnyType> = Type<
  Readonly<Record<InferType<K>, InferType<V>>>,
  Readonly<Record<InferInput<K>, InferInput<V>>>,
  RecordError,
  Readonly<Record<InferType<K>, InferType<V>>>
> & { readonly key: K; readonly value: V };

const recordType = <K extends Type<string, any, any, any>, V extends AnyType>(
  key: K,
  value: V,
): RecordType<K, V> => {
  const run = (input: unknown, fromParent: boolean) => {
    if (!isPlainRecord(input)) return err<RecordError>({ type: "Record", value: input, reason: { kind: "NotRecord" } });
    const out: Record<string, unknown> = {};
    for (const [k, v] of Object.entries(input)) {
      const keyResult = fromParent ? key.fromParent(k) : key.fromUnknown(k);
      if (!keyResult.ok)
        return err<RecordError>({ type: "Record", value: input, reason: { kind: "Key", key: k, error: keyResult.error } });
      const valueResult = fromParent ? value.fromParent(v) : value.fromUnknown(v);
      if (!valueResult.ok)
        return err<RecordError>({ type: "Record", value: input, reason: { kind: "Value", key: k, error: valueResult.error } });
      setOwnProperty(out, keyResult.value as string, valueResult.value);
    }
    return ok(out as Readonly<Record<InferType<K>, InferType<V>>>);
  };
  return createType("Record", (input: unknown) => run(input, false), (input) => run(input, true), { key, value });
};
export { recordType as record };

interface UnionError extends TypeErrorRecord<"Union"> {
  readonly errors: ReadonlyArray<TypeErrorRecord>;
}

type Member = AnyType | Literal;
type MemberType<M> = M extends AnyType ? M : M extends Literal ? LiteralType<M> : never;
type MemberOutput<M> = M extends AnyType ? InferType<M> : M;
type MemberInput<M> = M extends AnyType ? InferInput<M> : M;

type UnionType<Members extends ReadonlyArray<Member>> = Type<
  MemberOutput<Members[number]>,
  MemberInput<Members[number]>,
  UnionError,
  unknown
> & { readonly members: { readonly [I in keyof Members]: MemberType<Members[I]> } };

/** The first member that accepts the value decides; plain values stand for literals. */
export const union = <const Members extends ReadonlyArray<Member>>(...members: Members): UnionType<Members> => {
  const types = members.map((m) => (isType(m) ? m : literal(m as Literal)));
  const fromUnknown = (value: unknown) => {
    const errors: TypeErrorRecord[] = [];
    for (const type of types) {
      const result = type.fromUnknown(value);
      if (result.ok) return ok(result.value as MemberOutput<Members[number]>);
      errors.push(result.error);
    }
    return err<UnionError>({ type: "Union", value, errors });
  };
  return createType("Union", fromUnknown, fromUnknown, {
    members: types as unknown as { readonly [I in keyof Members]: MemberType<Members[I]> },
  });
};

export const nullOr = <T extends AnyType>(type: T) => union(Base.Null, type);

export type OptionalType<T extends AnyType> = Type<InferType<T>, InferInput<T>, any, any> & {
  readonly parent: T;
  readonly optional: true;
};

/** Marks an object property that may be missing. */
export const optional = <T extends AnyType>(parent: T): OptionalType<T> =>
  createType("Optional", parent.fromUnknown, parent.fromParent, { parent, optional: true as const });

export const isOptionalType = (type: AnyType): type is OptionalType<AnyType> => type.name === "Optional";

export type RecursiveType<T extends AnyType> = Type<InferType<T>, InferInput<T>, InferError<T>, unknown> & {
  readonly getParentType: () => T;
};

/** A type defined through itself; the factory runs on first use. */
export const recursive = <T extends AnyType>(factory: () => T): RecursiveType<T> => {
  let made: T | undefined;
  const get = (): T => (made ??= factory());
  return createType(
    "Recursive",
    (value: unknown) => get().fromUnknown(value) as Result<InferType<T>, InferError<T>>,
    (value: unknown) => get().fromParent(value) as Result<InferType<T>, InferError<T>>,
    { getParentType: get },
  );
};
