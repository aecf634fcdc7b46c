// A page with the store and nothing else, driven by the browser tests.
import { createBrowserDeps } from "../../../web/store/page/browserStore";
import { id } from "../../../web/store/types/id";
import { createDarvoInstance } from "../../../web/store/page/storeInstance";
import { RequiredText } from "../../../web/store/types/stringTypes";
import type { QueryRows } from "../../../web/store/sql/queryRowsPatching";

const schema = { note: { id: id("Note"), title: RequiredText } };
const db = createDarvoInstance(createBrowserDeps(), schema, { name: "E2ePages", transports: [] });
const notes = db.createQuery((q) => q.selectFrom("note").select(["id", "title"]).orderBy("title"));

const errors: unknown[] = [];
db.subscribeError(() => errors.push(db.getError()));

// Written and loaded in the page's first task, before any owner is known.
const params = new URLSearchParams(location.search);
const firstTitle = params.get("write");
if (firstTitle) db.insert("note", { title: firstTitle });
const firstLoad = db.loadQuery(notes);

let changes = 0;
db.subscribeQuery(notes)(() => changes++);

const waitFor = (check: () => boolean, ms = 10_000) =>
  new Promise<void>((resolve, reject) => {
    const started = Date.now();
    const poll = () => {
      if (check()) resolve();
      else if (Date.now() - started > ms) reject(new Error("timed out"));
      else setTimeout(poll, 10);
    };
    poll();
  });

const titles = (rows: QueryRows) => rows.map((row) => row["title"] as string);

Object.assign(window, {
  harness: {
    firstLoad: async () => titles(await firstLoad),
    owner: async () => (await db.appOwner).id,
    insert: (title: string) => {
      const result = db.insert("note", { title });
      return result.ok;
    },
    titles: () => titles(db.getQueryRows(notes)),
    waitForTitle: async (title: string) => {
      await waitFor(() => titles(db.getQueryRows(notes)).includes(title));
      return titles(db.getQueryRows(notes));
    },
    /** Loads a query never asked before, so the answer must come from the worker. */
    freshLoad: async (title: string) => {
      const query = db.createQuery((q) => q.selectFrom("note").select("title").where("title", "=", title));
      return titles(await db.loadQuery(query));
    },
    /** The database image as a list of byte values, which cross into the test unchanged. */
    exportDatabase: async () => Array.from(await db.exportDatabase()),
    changes: () => changes,
    errors: () => errors,
  },
});
