import { err, ok, type Result } from "./result";
import {
  createType,
  type AnyType,
  type InferError,
  type InferInput,
  type InferType,
  type Type,
  type TypeErrorRecord,
  type TypeOptions,
} from "./type";

declare const BrandSymbol: unique symbol;

/** Compile-time mark of a value that passed the brand `B`. */
export interface Brand<B extends string> {
  readonly [BrandSymbol]: { readonly [K in B]: true };
}

interface BrandFields<B extends string, P extends AnyType> {
  readonly brand: B;
  readonly parentType: P;
}

type BrandType<B extends string, P extends AnyType, E extends TypeErrorRecord> = Type<
  InferType<P> & Brand<B>,
  InferInput<P>,
  E,
  InferType<P>
> &
  BrandFields<B, P>;

/** A pure brand wraps its parent's failure in an error named after itself. */
interface BrandError<B extends string, PE extends TypeErrorRecord = TypeErrorRecord>
  extends TypeErrorRecord<B> {
  readonly parentError: PE;
}

export function brand<B extends string, P extends AnyType>(
  name: B,
  parent: P,
  refine?: undefined,
  options?: TypeOptions,
): BrandType<B, P, BrandError<B, InferError<P>>>;
export function brand<B extends string, P extends AnyType, E extends TypeErrorRecord>(
  name: B,
  parent: P,
  refine: (value: InferType<P>) => Result<InferType<P>, E>,
  options?: TypeOptions,
): BrandType<B, P, InferError<P> | E>;
export function brand(
  name: string,
  parent: AnyType,
  refine?: (value: unknown) => Result<unknown, TypeErrorRecord>,
  options: TypeOptions = {},
): AnyType {
  const fields = { brand: name, parentType: parent };
  if (refine === undefined)
    return createType(
      "Brand",
      (value: unknown) => {
        const result = parent.fromUnknown(value);
        return result.ok ? result : err({ type: name, value, parentError: result.error });
      },
      (value: unknown) => ok(value),
      fields,
      options,
    );
  return createType(
    "Brand",
    (value: unknown) => {
      const result = parent.fromUnknown(value);
      return result.ok ? refine(result.value) : result;
    },
    refine,
    fields,
    options,
  );
}
