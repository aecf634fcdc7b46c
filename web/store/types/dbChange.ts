import * as Base from "./baseTypes";
import { brand } from "./brand";
import { nullOr, record } from "./compositeTypes";
import { Id } from "./id";
import { object } from "./objectType";
import type { OwnerId } from "./ownerTypes";
import { check, type InferType, type TypeErrorRecord } from "./type";
import { DbChangeValue } from "./storeTypes";

/** Columns the store fills itself, in the order their errors name them. */
export const systemColumns = ["createdAt", "updatedAt", "isDeleted", "ownerId"] as const;
export type SystemColumn = (typeof systemColumns)[number];

const forbiddenColumns: ReadonlyArray<string> = [...systemColumns, "id"];

interface ValidDbChangeValuesError extends TypeErrorRecord<"ValidDbChangeValues"> {
  readonly invalidColumns: ReadonlyArray<string>;
}

/** The written columns of a change: never `id` or a system column. */
const ValidDbChangeValues = brand("ValidDbChangeValues", record(Base.String, DbChangeValue), (value) => {
  const invalidColumns = forbiddenColumns.filter((column) => Object.prototype.hasOwnProperty.call(value, column));
  return check<typeof value, ValidDbChangeValuesError>(invalidColumns.length === 0, value, () => ({
    type: "ValidDbChangeValues",
    value,
    invalidColumns,
  }));
});
export type ValidDbChangeValues = InferType<typeof ValidDbChangeValues>;

/** The test of a change; `ownerId` is added after it. */
export const DbChange = object({
  table: Base.String,
  id: Id,
  values: ValidDbChangeValues,
  isInsert: Base.Boolean,
  isDelete: nullOr(Base.Boolean),
});

/** One accepted write on its way to the database worker. */
export type DbChange = Omit<InferType<typeof DbChange>, "values"> & {
  readonly values: Readonly<Record<string, DbChangeValue>>;
  readonly ownerId?: OwnerId;
};
