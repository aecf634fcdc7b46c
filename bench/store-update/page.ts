// Times one cell's update until the subscribed query's rows carry it.
import { createBrowserDeps } from "../../web/store/page/browserStore";
import * as Base from "../../web/store/types/baseTypes";
import { id, type Id } from "../../web/store/types/id";
import { createDarvoInstance } from "../../web/store/page/storeInstance";
import { RequiredText } from "../../web/store/types/stringTypes";

const isDesktopShell = "__MORVEL__" in window;
const schema = { item: { id: id("Item"), title: RequiredText, amount: Base.Number } };
const db = createDarvoInstance(createBrowserDeps({ storage: isDesktopShell ? "desktop-file" : "opfs-pool" }), schema, {
  // The store's own name: the shell serves that one folder only.
  transports: [],
});
const all = db.createQuery((q) => q.selectFrom("item").select(["id", "title", "amount"]).orderBy("title"));

const nextRows = (check: () => boolean) =>
  new Promise<void>((resolve) => {
    const stop = db.subscribeQuery(all)(() => {
      if (!check()) return;
      stop();
      resolve();
    });
  });

const run = async (rowCount: number, warmUp: number, samples: number) => {
  await db.loadQuery(all);
  const keep = db.subscribeQuery(all)(() => {});
  let rows = db.getQueryRows(all);
  if (rows.length < rowCount) {
    const filled = nextRows(() => db.getQueryRows(all).length >= rowCount);
    for (let i = rows.length; i < rowCount; i++)
      db.insert("item", { title: `item ${String(i).padStart(5, "0")}`, amount: 0 });
    await filled;
    rows = db.getQueryRows(all);
  }
  const ids = rows.map((row) => row["id"] as Id);
  const times: number[] = [];
  for (let round = 0; round < warmUp + samples; round++) {
    const index = (round * 37) % ids.length;
    const amount = round + 1 + Math.random();
    const patched = nextRows(() => db.getQueryRows(all)[index]?.["amount"] === amount);
    const started = performance.now();
    db.update("item", { id: ids[index]!, amount } as never);
    await patched;
    if (round >= warmUp) times.push(performance.now() - started);
  }
  keep();
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)]!, p90: times[Math.floor(times.length * 0.9)]!, rows: ids.length };
};

Object.assign(window, { benchUpdate: run });
