// Opens darvo1.db in the pool of origin-private files and runs what the page asks.
import { opfsPoolStorage } from "../../../web/store/worker/opfsPoolStorage";
import { openSqlDatabase } from "../../../web/store/sql/sqlDatabase";
import { createSqliteDriver } from "../../../web/store/sql/sqliteDriver";

export type PoolRequest =
  | { readonly id: number; readonly type: "write"; readonly titles: ReadonlyArray<string> }
  | { readonly id: number; readonly type: "read" };

export type PoolResponse =
  | { readonly id: number; readonly ok: true; readonly rows: ReadonlyArray<Record<string, unknown>> }
  | { readonly id: number; readonly ok: false; readonly error: unknown };

const database = openSqlDatabase(
  () => createSqliteDriver("E2eStore", { memory: false, storage: opfsPoolStorage() }),
  { log: () => {} },
);

const run = async (request: PoolRequest): Promise<PoolResponse> => {
  const opened = await database;
  if (!opened.ok) return { id: request.id, ok: false, error: opened.error };
  const sqlite = opened.value;
  const setUp = sqlite.exec({ sql: "create table if not exists items (title text) strict", parameters: [] });
  if (!setUp.ok) return { id: request.id, ok: false, error: setUp.error };
  if (request.type === "write") {
    const written = sqlite.transaction(() => {
      for (const title of request.titles) {
        const inserted = sqlite.exec({ sql: "insert into items (title) values (?)", parameters: [title] });
        if (!inserted.ok) return inserted;
      }
      return { ok: true as const, value: undefined };
    });
    if (!written.ok) return { id: request.id, ok: false, error: written.error };
  }
  const rows = sqlite.exec({ sql: "select title from items order by rowid", parameters: [] });
  return rows.ok ? { id: request.id, ok: true, rows: rows.value.rows } : { id: request.id, ok: false, error: rows.error };
};

self.onmessage = (event: MessageEvent<PoolRequest>) => {
  void run(event.data).then((response) => self.postMessage(response));
};
