import { err, ok } from "./result";
import { createType, isType, type AnyType, type Type, type TypeErrorRecord, type TypeName } from "./type";

const base = <T, Name extends TypeName>(name: Name, test: (value: unknown) => boolean) =>
  createType<T, T, TypeErrorRecord<Name>, unknown, object>(
    name,
    (value) => (test(value) ? ok(value as T) : err({ type: name, value })),
    (value) => ok(value as T),
    {},
  );

type UnknownType = Type<unknown, unknown, never>;
export const Unknown: UnknownType = createType<unknown, unknown, never, unknown, object>(
  "Unknown",
  (value) => ok(value),
  (value) => ok(value),
  {},
);

const StringType = base<string, "String">("String", (value) => typeof value === "string");
const NumberType = base<number, "Number">("Number", (value) => typeof value === "number");
const BigIntType = base<bigint, "BigInt">("BigInt", (value) => typeof value === "bigint");
const BooleanType = base<boolean, "Boolean">("Boolean", (value) => typeof value === "boolean");
const UndefinedType = base<undefined, "Undefined">("Undefined", (value) => value === undefined);
const NullType = base<null, "Null">("Null", (value) => value === null);
const FunctionType = base<(...args: never[]) => unknown, "Function">(
  "Function",
  (value) => typeof value === "function",
);
const Uint8ArrayType = base<Uint8Array, "Uint8Array">(
  "Uint8Array",
  (value) => value instanceof globalThis.Uint8Array,
);
const DarvoTypeType = base<AnyType, "DarvoType">("DarvoType", isType);

export {
  StringType as String,
  NumberType as Number,
  BigIntType as BigInt,
  BooleanType as Boolean,
  UndefinedType as Undefined,
  NullType as Null,
  FunctionType as Function,
  Uint8ArrayType as Uint8Array,
  DarvoTypeType as DarvoType,
};

interface InstanceOfError extends TypeErrorRecord<"InstanceOf"> {
  readonly ctor: string;
}

/** Accepts instances of one class. */
export const InstanceOf = <C extends abstract new (...args: never[]) => unknown>(ctor: C) =>
  createType<InstanceType<C>, InstanceType<C>, InstanceOfError, unknown, { readonly ctor: C }>(
    "InstanceOf",
    (value) =>
      value instanceof ctor ? ok(value as InstanceType<C>) : err({ type: "InstanceOf", value, ctor: ctor.name }),
    (value) => ok(value as InstanceType<C>),
    { ctor },
  );
