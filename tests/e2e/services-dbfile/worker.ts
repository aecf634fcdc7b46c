// Opens the database file and runs one task, answering with what it found or
// measured: through the desktop file storage inside the real shell, or through
// the pool of origin-private files in a browser (the benchmark's yardstick).
// Either way the file is opened as the database worker opens it.
import sqlite3InitModule, { type Database } from "@sqlite.org/sqlite-wasm";
import { dbWorkerSqliteStorage } from "../../../web/store/worker/dbWorkerSqliteStorage";
import type { DbWorkerStorage } from "../../../web/store/worker/dbWorkerStorage";

export type Task =
  | { readonly op: "write"; readonly rows: number }
  | { readonly op: "check" }
  | { readonly op: "bench"; readonly small: number; readonly large: number };

const median = (values: number[]): number => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
};

const insertRows = (db: Database, rows: number, label: string) =>
  db.transaction((tx) => {
    const statement = tx.prepare("insert into recipe (title) values (?)");
    try {
      for (let i = 0; i < rows; i++) statement.bind([`${label} ${i}`]).stepReset();
    } finally {
      statement.finalize();
    }
  });

export interface WorkerRequest {
  readonly task: Task;
  /** Where the engine's WebAssembly is; the bundle's own place when absent. */
  readonly wasmUrl?: string;
  readonly storage: DbWorkerStorage;
}

const run = async ({ task, wasmUrl, storage }: WorkerRequest) => {
  const init = sqlite3InitModule as unknown as (options: object) => ReturnType<typeof sqlite3InitModule>;
  const sqlite3 = await init({ ...(wasmUrl ? { locateFile: () => wasmUrl } : {}), print: () => {}, printErr: () => {} });
  const db = await dbWorkerSqliteStorage(storage).open(sqlite3, "Darvo");
  try {
    db.exec("create table if not exists recipe (id integer primary key, title text not null) strict");
    if (task.op === "write") {
      insertRows(db, task.rows, "Soup");
      return { count: db.selectValue("select count(*) from recipe") };
    }
    if (task.op === "check") {
      return {
        count: db.selectValue("select count(*) from recipe"),
        integrity: db.selectValue("pragma integrity_check"),
      };
    }
    const time = (rows: number) => {
      const started = performance.now();
      insertRows(db, rows, "Bench");
      return performance.now() - started;
    };
    const small = Array.from({ length: task.small }, () => time(1));
    const large = Array.from({ length: task.large }, () => time(1000));
    return { oneRowMs: median(small), thousandRowsMs: median(large) };
  } finally {
    db.close();
  }
};

self.onmessage = (event: MessageEvent<WorkerRequest>) => {
  run(event.data).then(
    (result) => postMessage({ ok: true, ...result }),
    (error: unknown) => postMessage({ ok: false, error: String(error) }),
  );
};
