// In the desktop shell: report the rows the store already has, then write one more.
import { createBrowserDeps } from "../../../web/store/page/browserStore";
import { id } from "../../../web/store/types/id";
import { createDarvoInstance } from "../../../web/store/page/storeInstance";
import { RequiredText } from "../../../web/store/types/stringTypes";

interface Bridge {
  invoke(command: string, args: unknown): Promise<unknown>;
}
const bridge = (window as unknown as { __MORVEL__?: Bridge }).__MORVEL__;
const emit = (event: string, payload: unknown) => void bridge?.invoke("plugin:event|emit", { event, payload });

const schema = { note: { id: id("Note"), title: RequiredText } };
const db = createDarvoInstance(createBrowserDeps({ storage: bridge ? "desktop-file" : "opfs-pool" }), schema, {
  transports: [],
});
db.subscribeError(() => emit("store://error", db.getError()));
const notes = db.createQuery((q) => q.selectFrom("note").select("title").orderBy("title"));

const rows = await db.loadQuery(notes);
const titles = rows.map((row) => row["title"]);
emit("store://rows", titles);
db.insert("note", { title: `run ${titles.length + 1}` }, { onComplete: () => emit("store://written", db.getQueryRows(notes).map((row) => row["title"])) });
db.subscribeQuery(notes)(() => {});
