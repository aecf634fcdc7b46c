/**
 * Select queries are written with a compile-only SQLite query builder; its
 * text and parameters become a `SerializedQuery`. It never talks to a
 * database: the worker runs the text.
 */
import {
  DummyDriver,
  Kysely,
  SqliteAdapter,
  SqliteIntrospector,
  SqliteQueryCompiler,
  sql,
  type Expression,
  type RawBuilder,
  type SelectQueryBuilder,
  type Simplify,
} from "kysely";
import type { SystemColumn } from "../types/dbChange";
import type { DatabaseSchema } from "../types/schema";
import { serializeQuery, type SerializedQuery } from "./serializedQuery";
import type { SqlQueryOptions } from "./sql";
import { isSqlMutation } from "./sqlMutation";
import { subListMarker } from "./queryRowsPatching";
import type { InferType } from "../types/type";

type SystemColumns = { readonly [K in SystemColumn]: K extends "ownerId" ? string : K extends "isDeleted" ? 0 | 1 | null : string | null };

/** What SQLite hands back for a value: brands are the page's, not the database's. */
type PlainValue<T> = T extends string ? string : T extends number ? number : T extends Uint8Array ? Uint8Array : T;

/** The row types the query builder sees: the declared columns and the store's own. */
export type QueryTables<S extends DatabaseSchema> = {
  [T in keyof S]: { [C in keyof S[T]]: PlainValue<InferType<S[T][C]>> | (C extends "id" ? never : null) } & SystemColumns;
};

export type QueryBuilder<S extends DatabaseSchema = DatabaseSchema> = Kysely<QueryTables<S>>;

export const createQueryBuilder = <S extends DatabaseSchema>(): QueryBuilder<S> =>
  new Kysely<QueryTables<S>>({
    dialect: {
      createAdapter: () => new SqliteAdapter(),
      createDriver: () => new DummyDriver(),
      createIntrospector: (db) => new SqliteIntrospector(db),
      createQueryCompiler: () => new SqliteQueryCompiler(),
    },
  });

export const sqlMutationInQueryMessage =
  "SQL mutation (INSERT, UPDATE, DELETE, etc.) isn't allowed in the Darvo `createQuery` function. " +
  "The query builder offers write statements only because it has no read-only form. " +
  "For mutations, use Darvo Mutation API.";

/** Compiles a select query into its text; a query that writes is refused at once. */
export const createQueryWith =
  <S extends DatabaseSchema>(db: QueryBuilder<S>) =>
  (
    build: (db: QueryBuilder<S>) => { compile(): { sql: string; parameters: ReadonlyArray<unknown> } },
    options?: SqlQueryOptions,
  ): SerializedQuery => {
    const compiled = build(db).compile();
    if (isSqlMutation(compiled.sql)) throw new Error(sqlMutationInQueryMessage);
    return serializeQuery(compiled.sql, compiled.parameters, options);
  };

export const selectAllInSubListMessage =
  "SQLite jsonArrayFrom and jsonObjectFrom functions can only handle explicit selections due to limitations of the json_object function. selectAll() is not allowed in the subquery.";

interface NodeLike {
  readonly kind: string;
  readonly [key: string]: unknown;
}

const isNode = (value: unknown, kind: string): value is NodeLike =>
  typeof value === "object" && value !== null && (value as NodeLike).kind === kind;

/** The name each selection of a sub-select will carry in its JSON object. */
const selectedNames = (node: NodeLike): string[] => {
  const selections = (node["selections"] as ReadonlyArray<{ selection: unknown }> | undefined) ?? [];
  return selections.map(({ selection }) => {
    if (isNode(selection, "SelectAllNode")) throw new Error(selectAllInSubListMessage);
    if (isNode(selection, "ReferenceNode")) {
      const column = selection["column"];
      if (isNode(column, "SelectAllNode")) throw new Error(selectAllInSubListMessage);
      if (isNode(column, "ColumnNode")) return (column["column"] as { name: string }).name;
    }
    if (isNode(selection, "ColumnNode")) return (selection["column"] as { name: string }).name;
    if (isNode(selection, "AliasNode") && isNode(selection["alias"], "IdentifierNode"))
      return (selection["alias"] as unknown as { name: string }).name;
    throw new Error("can't extract column names from the select query node");
  });
};

/**
 * A sub-select as one column holding the list of its rows. The column comes
 * back as JSON text behind this page's marker; applying patches parses it.
 */
export const jsonArrayFrom = <O>(
  subSelect: SelectQueryBuilder<any, any, O> & Expression<O>,
): RawBuilder<Simplify<O>[]> => {
  const names = selectedNames(subSelect.toOperationNode() as unknown as NodeLike);
  const objectArgs = sql.join(names.flatMap((name) => [sql.lit(name), sql.id("agg", name)]));
  return sql<Simplify<O>[]>`(select ${sql.lit(subListMarker)} || coalesce(json_group_array(json_object(${objectArgs})), '[]') from ${subSelect} as agg)`;
};
