import { optional, type OptionalType } from "./compositeTypes";
import { DbChange } from "./dbChange";
import { createId, type Id, type TableIdType } from "./id";
import { nullableAsOptional, object, type NullableAsOptional, type ObjectType } from "./objectType";
import { validMutationSize } from "./mutationSize";
import type { OwnerId } from "./ownerTypes";
import type { RandomBytes } from "./random";
import { ok, type Result } from "./result";
import { BooleanFlag } from "./storeTypes";
import type { AnyType, InferError, InferInput, TypeErrorRecord } from "./type";

/** The columns of one table: `id` with the table's id type, then the declared columns. */
export type TableSchema = Readonly<Record<string, AnyType>> & { readonly id: TableIdType<string> };

/** An application's data: table name to its columns. */
export type DatabaseSchema = Readonly<Record<string, TableSchema>>;

export type WriteKind = "insert" | "update" | "upsert";

type Columns<T extends TableSchema> = Omit<T, "id">;
type PartialColumns<T extends TableSchema> = { readonly [K in keyof Columns<T>]: OptionalType<Columns<T>[K]> };
type IsDeletedProp = { readonly isDeleted: OptionalType<typeof BooleanFlag> };

export type InsertType<T extends TableSchema> = ObjectType<NullableAsOptional<Columns<T>>>;
export type UpdateType<T extends TableSchema> = ObjectType<{ readonly id: T["id"] } & PartialColumns<T> & IsDeletedProp>;
export type UpsertType<T extends TableSchema> = ObjectType<NullableAsOptional<T & IsDeletedProp>>;

export type InsertValues<S extends DatabaseSchema, Table extends keyof S> = InferInput<InsertType<S[Table]>>;
export type UpdateValues<S extends DatabaseSchema, Table extends keyof S> = InferInput<UpdateType<S[Table]>>;
export type UpsertValues<S extends DatabaseSchema, Table extends keyof S> = InferInput<UpsertType<S[Table]>>;

export type WriteType = ObjectType<any>;
export type WriteError = InferError<WriteType> | TypeErrorRecord<"ValidMutationSize">;

const columnsOf = (table: TableSchema): Record<string, AnyType> => {
  const { id: _id, ...columns } = table;
  return columns;
};

const isDeletedProp = { isDeleted: optional(BooleanFlag) };

/** The validator of one kind of write to one table, size limit included. */
export const createWriteType = (table: TableSchema, kind: WriteKind): AnyType => {
  switch (kind) {
    case "insert":
      return validMutationSize(nullableAsOptional(columnsOf(table)));
    case "update":
      return validMutationSize(
        object({
          id: table.id,
          ...Object.fromEntries(Object.entries(columnsOf(table)).map(([name, type]) => [name, optional(type)])),
          ...isDeletedProp,
        }),
      );
    case "upsert":
      return validMutationSize(nullableAsOptional({ ...table, ...isDeletedProp }));
  }
};

/** Write validators made on first use and kept for the schema's life. */
export const createWriteTypes = (schema: DatabaseSchema) => {
  const cache = new Map<string, AnyType>();
  return (kind: WriteKind, table: string): AnyType => {
    const key = `${kind}:${table}`;
    let type = cache.get(key);
    if (type === undefined) {
      const tableSchema = schema[table];
      if (tableSchema === undefined) throw new Error(`Unknown table '${table}'`);
      type = createWriteType(tableSchema, kind);
      cache.set(key, type);
    }
    return type;
  };
};

interface WriteInput {
  readonly table: string;
  readonly kind: WriteKind;
  readonly values: unknown;
  readonly ownerId?: OwnerId;
}

/**
 * Validates one write and turns it into the change sent to the worker. Throws
 * only when the schema itself yields an invalid change.
 */
export const writeToDbChange = (
  writeType: AnyType,
  write: WriteInput,
  randomBytes: RandomBytes,
): Result<DbChange, TypeErrorRecord> => {
  const validated = writeType.fromUnknown(write.values);
  if (!validated.ok) return validated;
  const { id, isDeleted, ...values } = validated.value as Record<string, unknown>;
  const change = {
    table: write.table,
    id: write.kind === "insert" ? createId(randomBytes) : (id as Id),
    values,
    isInsert: write.kind !== "update",
    isDelete: isDeleted === 1 ? true : isDeleted === 0 ? false : null,
  };
  const tested = DbChange.fromUnknown(change);
  // An insert can name isDeleted only when the schema declared it as a column.
  if (!tested.ok || (write.kind === "insert" && isDeleted !== undefined))
    throw new Error(`Invalid DbChange for table '${write.table}': Please check schema type errors.`, {
      cause: tested.ok ? undefined : tested.error,
    });
  return ok(write.ownerId === undefined ? tested.value : { ...tested.value, ownerId: write.ownerId });
};
