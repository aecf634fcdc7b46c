import { err, ok, getOrNull, getOrThrow, type Result } from "./result";
import { SecretErrorMark, type TypeErrorRecord } from "./typeErrorRecord";
import { errorToIssues, type Issue } from "./typeIssues";

export { type TypeErrorRecord };

/** Marks every type, so that any type can be recognised at run time. */
export const TypeSymbol: unique symbol = Symbol("darvo.Type");

export type TypeName =
  | "Unknown"
  | "String"
  | "Number"
  | "BigInt"
  | "Boolean"
  | "Undefined"
  | "Null"
  | "Function"
  | "Uint8Array"
  | "InstanceOf"
  | "DarvoType"
  | "Brand"
  | "Literal"
  | "Array"
  | "Set"
  | "Record"
  | "Object"
  | "Union"
  | "Optional"
  | "Recursive"
  | "Id";

/** The generic validation entry point other libraries understand. */
export interface StandardValidation<Input, Output> {
  readonly version: 1;
  readonly vendor: "darvo";
  readonly validate: (value: unknown) => StandardResult<Output>;
  readonly types?: { readonly input: Input; readonly output: Output };
}

type StandardResult<Output> =
  | { readonly value: Output; readonly issues?: undefined }
  | { readonly issues: ReadonlyArray<Issue> };

export interface Type<
  T = unknown,
  Input = unknown,
  E extends TypeErrorRecord = TypeErrorRecord,
  Parent = unknown,
> {
  readonly [TypeSymbol]: true;
  readonly name: TypeName;
  readonly fromUnknown: (value: unknown) => Result<T, E>;
  readonly from: (value: Input) => Result<T, E>;
  /** Only the type's own refinement, for a value that passed the parent. */
  readonly fromParent: (value: Parent) => Result<T, E>;
  readonly is: (value: unknown) => value is T;
  readonly orThrow: (value: Input) => T;
  readonly orNull: (value: Input) => T | null;
  readonly "~standard": StandardValidation<Input, T>;
}

export type AnyType = Type<any, any, any, any>;

export type InferType<A> = A extends Type<infer T, any, any, any> ? T : never;
export type InferInput<A> = A extends Type<any, infer I, any, any> ? I : never;
export type InferError<A> = A extends Type<any, any, infer E, any> ? E : never;

export interface TypeOptions {
  /** The validated input is secret: messages and issues never show it. */
  readonly secret?: boolean;
}

const markSecret = <T, E>(result: Result<T, E>): Result<T, E> => {
  if (!result.ok && typeof result.error === "object" && result.error !== null)
    Object.defineProperty(result.error, SecretErrorMark, { value: true, enumerable: false });
  return result;
};

/** Fills in the operations every type shares from its two tests. */
export const createType = <T, Input, E extends TypeErrorRecord, Parent, Fields extends object>(
  name: TypeName,
  testUnknown: (value: unknown) => Result<T, E>,
  testParent: (value: Parent) => Result<T, E>,
  fields: Fields,
  options: TypeOptions = {},
): Type<T, Input, E, Parent> & Fields => {
  const secret = options.secret === true;
  // A secret type's failures, its parents' included, never show the input.
  const fromUnknown = secret ? (value: unknown) => markSecret(testUnknown(value)) : testUnknown;
  const fromParent = secret ? (value: Parent) => markSecret(testParent(value)) : testParent;
  return {
    ...fields,
    [TypeSymbol]: true,
    name,
    fromUnknown,
    from: fromUnknown,
    fromParent,
    is: (value: unknown): value is T => fromUnknown(value).ok,
    orThrow: (value: Input) => getOrThrow(fromUnknown(value)),
    orNull: (value: Input) => getOrNull(fromUnknown(value)),
    "~standard": {
      version: 1,
      vendor: "darvo",
      validate: (value: unknown) => {
        const result = fromUnknown(value);
        return result.ok ? { value: result.value } : { issues: errorToIssues(result.error, secret) };
      },
    },
  };
};

export const isType = (value: unknown): value is AnyType =>
  typeof value === "object" && value !== null && (value as { [TypeSymbol]?: unknown })[TypeSymbol] === true;

/** Shorthand for refinements: pass the value, or fail with `error`. */
export const check = <T, E>(passes: boolean, value: T, error: () => E): Result<T, E> =>
  passes ? ok(value) : err(error());
