import { decodeBase64Url, encodeBase64Url, isCanonicalBase64Url } from "./base64Url";
import { brand, type Brand } from "./brand";
import * as Base from "./baseTypes";
import { length } from "./refinements";
import { check, createType, type InferType, type Type, type TypeErrorRecord } from "./type";
import { err, type Result } from "./result";
import type { RandomBytes } from "./random";

const isIdText = (value: string): boolean => value.length === 22 && isCanonicalBase64Url(value);

/** 16 random bytes as 22 characters of unpadded URL-safe base64. */
export const Id = brand("Id", Base.String, (value) =>
  check<string, TypeErrorRecord<"Id">>(isIdText(value), value, () => ({ type: "Id", value })),
);
export type Id = InferType<typeof Id>;

export interface TableIdError<Table extends string = string> extends TypeErrorRecord<"TableId"> {
  readonly table: Table;
}

export type TableId<Table extends string> = Id & Brand<Table>;

export type TableIdType<Table extends string> = Type<
  TableId<Table>,
  string,
  TypeErrorRecord<"String"> | TableIdError<Table>,
  string
> & { readonly table: Table };

/** The id type of one table: an `Id` that carries the table's label. */
export const id = <Table extends string>(table: Table): TableIdType<Table> => {
  const refine = (value: string): Result<TableId<Table>, TableIdError<Table>> =>
    check(isIdText(value), value as TableId<Table>, () => ({ type: "TableId" as const, value, table }));
  type E = TypeErrorRecord<"String"> | TableIdError<Table>;
  return createType<TableId<Table>, string, E, string, { readonly table: Table }>(
    "Id",
    (value: unknown): Result<TableId<Table>, E> => {
      const result = Base.String.fromUnknown(value);
      return result.ok ? refine(result.value) : err(result.error);
    },
    refine,
    { table },
  );
};

export const IdBytes = brand("IdBytes", length(16)(Base.Uint8Array));
export type IdBytes = InferType<typeof IdBytes>;

export const createId = (randomBytes: RandomBytes): Id => encodeBase64Url(randomBytes.create(16)) as Id;

export const idToIdBytes = (value: Id): IdBytes => decodeBase64Url(value) as IdBytes;

export const idBytesToId = (bytes: IdBytes | Uint8Array): Id => encodeBase64Url(bytes) as Id;
