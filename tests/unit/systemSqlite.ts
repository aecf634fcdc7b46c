/**
 * Opens a database file with the system's own sqlite3 program, as a user would
 * once Morvel has quit: on Debian 12 that is SQLite 3.40, older than the
 * engine the page runs, and it must still check and change every table.
 */
import { spawnSync } from "node:child_process";

const program = "/usr/bin/sqlite3";

const run = (file: string, sql: string) => {
  const result = spawnSync(program, ["-bail", file], { input: sql, encoding: "utf8" });
  if (result.error) throw result.error;
  // Its first line says what failed; the lines after point into the statement.
  return { ok: result.status === 0, out: result.stdout.trim(), error: result.stderr.trim().split("\n")[0] ?? "" };
};

/** A value of the column's declared type that no row of the program's holds. */
const probeValue = (type: string) => {
  switch (type.toUpperCase()) {
    case "INTEGER":
    case "INT":
      return "424242";
    case "REAL":
      return "4242.5";
    case "BLOB":
      return "x'70726f6265'";
    default:
      return "'probe'";
  }
};

export interface SystemSqliteCheck {
  /** The version of the system's sqlite3. */
  readonly version: string;
  /** What `pragma integrity_check` says ("ok"), or the error it stopped with. */
  readonly integrity: string;
  /** Per table: "inserted 1, deleted 1", or the error the change stopped with. */
  readonly changes: Record<string, string>;
}

/** Runs the integrity check, then inserts a row into every table and deletes it again. */
export const checkWithSystemSqlite = (file: string): SystemSqliteCheck => {
  const version = run(":memory:", "select sqlite_version();").out;
  const integrity = run(file, "pragma integrity_check;");
  const listed = run(
    file,
    `.mode json
     select m.name as "table", c.name as "column", c.type as "type"
     from sqlite_master m join pragma_table_info(m.name) c
     where m.type = 'table' order by m.name, c.cid;`,
  );
  if (!listed.ok) throw new Error(`${program} could not list the tables: ${listed.error}`);
  const columns = new Map<string, Array<{ column: string; type: string }>>();
  for (const row of JSON.parse(listed.out || "[]") as Array<{ table: string; column: string; type: string }>) {
    columns.set(row.table, [...(columns.get(row.table) ?? []), row]);
  }
  const quote = (name: string) => `"${name.replaceAll('"', '""')}"`;
  const changes: Record<string, string> = {};
  for (const [table, cols] of columns) {
    const names = cols.map(({ column }) => quote(column)).join(", ");
    const values = cols.map(({ type }) => probeValue(type));
    const match = cols.map(({ column }, i) => `${quote(column)} is ${values[i]}`).join(" and ");
    const changed = run(
      file,
      `insert into ${quote(table)} (${names}) values (${values.join(", ")});
       select changes();
       delete from ${quote(table)} where ${match};
       select changes();`,
    );
    const [inserted, deleted] = changed.out.split("\n");
    changes[table] = changed.ok ? `inserted ${inserted}, deleted ${deleted}` : changed.error;
  }
  return { version, integrity: integrity.ok ? integrity.out : integrity.error, changes };
};
