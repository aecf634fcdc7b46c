// Writes transactions of one size into a database file of its own in the store's
// folder, through the same file storage the page's store uses, and reports each
// one once its commit has returned.
import sqlite3InitModule from "@sqlite.org/sqlite-wasm";
import { createSchemeTransport, installDesktopFileVfs } from "../../../web/store/worker/desktopFile";

export interface WriterRequest {
  readonly wasmUrl: string;
  /** Rows per transaction. */
  readonly size: number;
}

export interface Commit {
  readonly txn: number;
  readonly size: number;
}

export const faultDatabase = "Darvo/faults.db";

const run = async ({ wasmUrl, size }: WriterRequest) => {
  const init = sqlite3InitModule as unknown as (options: object) => ReturnType<typeof sqlite3InitModule>;
  const sqlite3 = await init({ locateFile: () => wasmUrl, print: () => {}, printErr: () => {} });
  const transport = createSchemeTransport();
  await transport.connect?.(faultDatabase.split("/")[0]!);
  const vfs = installDesktopFileVfs(sqlite3, transport);
  const db = new sqlite3.oo1.DB({ filename: faultDatabase, flags: "c", vfs });
  db.exec("PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
  db.exec(
    "create table if not exists entry (id integer primary key, txn integer not null, size integer not null, note text not null)",
  );
  let txn = Number(db.selectValue("select coalesce(max(txn), 0) from entry")) + 1;
  const note = "x".repeat(120);
  for (;;) {
    db.transaction((tx) => {
      const statement = tx.prepare("insert into entry (txn, size, note) values (?, ?, ?)");
      try {
        for (let i = 0; i < size; i++) statement.bind([txn, size, note]).stepReset();
      } finally {
        statement.finalize();
      }
    });
    postMessage({ txn, size } satisfies Commit);
    txn += 1;
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
};

self.onmessage = (event: MessageEvent<WriterRequest>) => {
  run(event.data).catch((error: unknown) => postMessage({ error: String(error) }));
};
