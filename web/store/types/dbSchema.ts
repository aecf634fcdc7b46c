import {
  DummyDriver,
  Kysely,
  SqliteAdapter,
  SqliteIntrospector,
  SqliteQueryCompiler,
  type CreateIndexBuilder,
} from "kysely";
import * as Base from "./baseTypes";
import { array, record, set } from "./compositeTypes";
import { object } from "./objectType";
import type { DatabaseSchema } from "./schema";
import type { InferType } from "./type";

/** What the worker needs to keep the database in step with the schema. */
export const DbSchema = object({
  tables: record(Base.String, set(Base.String)),
  indexes: array(object({ name: Base.String, sql: Base.String })),
});
export type DbSchema = InferType<typeof DbSchema>;

export type CreateIndex = (name: string) => CreateIndexBuilder;

/** Extra indexes, written with the query builder's index entry point. */
export type DbIndexesBuilder = (createIndex: CreateIndex) => ReadonlyArray<CreateIndexBuilder<any>>;

// Compiles statements to text only; it never connects to a database.
const compileOnly = new Kysely<Record<string, never>>({
  dialect: {
    createAdapter: () => new SqliteAdapter(),
    createDriver: () => new DummyDriver(),
    createIntrospector: (db) => new SqliteIntrospector(db),
    createQueryCompiler: () => new SqliteQueryCompiler(),
  },
});

export const toDbSchema = (schema: DatabaseSchema, indexes?: DbIndexesBuilder): DbSchema => ({
  tables: Object.fromEntries(
    Object.entries(schema).map(([table, columns]) => [
      table,
      new Set(Object.keys(columns).filter((column) => column !== "id")),
    ]),
  ),
  indexes: (indexes?.((name) => compileOnly.schema.createIndex(name)) ?? []).map((index) => ({
    name: index.toOperationNode().name.name,
    sql: index.compile().sql,
  })),
});
