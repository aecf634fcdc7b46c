// The recipe search over a generated library in a real page: the store's
// worker on its own thread with its database file where the program keeps it
// (the shell's file store, or the origin-private pool in a browser), the index
// fed by the live feed query, and the page's event loop watched for the
// longest stretch it could not run.
import { createBrowserDeps, createDarvoInstance } from "../../web/store";
import { createRecipeSearch } from "../../web/data/recipeSearchIndex";
import { databaseIndexes, databaseSchema } from "../../web/data/schema";
import { syncSearchIndex } from "../../web/data/searchIndexSync";
import { createLibrary } from "../searchLibrary";
import { percentile, watchBlocking, watchLongTasks } from "../pageTiming";

const inDesktopShell = "__MORVEL__" in window;
const db = createDarvoInstance(createBrowserDeps({ storage: inDesktopShell ? "desktop-file" : "opfs-pool" }), databaseSchema, {
  // The store's own name: the shell serves that one folder only.
  transports: [],
  inMemory: false,
  indexes: databaseIndexes,
});

/** Tells the benchmark in the window to measure its memory now. */
const stage = (name: string) =>
  void (window as { __MORVEL__?: { invoke: (command: string, args: unknown) => Promise<unknown> } }).__MORVEL__?.invoke("plugin:event|emit", {
    event: "bench://stage",
    payload: name,
  });

const until = async (done: () => boolean) => {
  while (!done()) await new Promise((resolve) => setTimeout(resolve, 2));
};

const run = async (count: number) => {
  const { pick, recipe } = createLibrary(42);
  const writeStarted = performance.now();
  // A window opened again on the library an earlier run wrote finds it there.
  const stored = await db.loadQuery(db.createQuery((q) => q.selectFrom("recipes").select("id").where("isDeleted", "is not", 1)));
  const reopened = stored.length >= count;
  const ids: string[] = reopened ? stored.map((row) => String(row["id"])) : [];
  for (let batch = 0; batch < (reopened ? 0 : count); batch += 250) {
    const written = new Promise<void>((resolve) => {
      for (let i = batch; i < Math.min(count, batch + 250); i++) {
        const { title, method, rating, lines, tags } = recipe(i);
        const created = db.insert("recipes", { title, method, rating });
        if (!created.ok) throw new Error("insert failed");
        const id = created.value.id as never;
        ids.push(id);
        for (const item of lines) db.insert("ingredients", { recipeId: id, item });
        const last = i === Math.min(count, batch + 250) - 1;
        tags.forEach((tag, t) => db.insert("recipeTags", { recipeId: id, tag }, last && t === tags.length - 1 ? { onComplete: resolve } : {}));
      }
    });
    await written;
  }

  const writeMs = performance.now() - writeStarted;

  // The baseline: the longest gap of the same watch on the page left idle for two seconds.
  stage(reopened ? "library found, before the feed" : "library written, before the feed");
  let stop = watchBlocking();
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const idleBlockMs = stop();

  // The page's script heap where the engine tells it (Chromium): before the feed, with the
  // library's summaries, and with the index built.
  const heapMiB = () => {
    const memory = (performance as { memory?: { usedJSHeapSize: number } }).memory;
    return memory ? memory.usedJSHeapSize / 2 ** 20 : undefined;
  };
  const heapBefore = heapMiB();
  const search = createRecipeSearch();
  stop = watchBlocking();
  const stopLongTasks = watchLongTasks();
  let started = performance.now();
  syncSearchIndex(db, search);
  await until(() => search.allRecipeSummaries().length === count);
  const shownMs = performance.now() - started;
  const heapShown = heapMiB();
  stage("every summary in the library");
  await until(() => search.searchIndexProgress().complete);
  const buildMs = performance.now() - started;
  const buildBlockMs = stop();
  const buildLongTaskMs = stopLongTasks();
  const heapBuilt = heapMiB();
  stage("index built");

  // Each query 20 times over: the web view's clock is coarse.
  const times: number[] = [];
  for (let i = 0; i < 500; i++) {
    const query = i % 2 ? pick() : pick().slice(0, 4);
    started = performance.now();
    for (let repeat = 0; repeat < 20; repeat++) search.searchRecipes({ query });
    times.push((performance.now() - started) / 20);
  }

  const changes: number[] = [];
  // The searches above ran as one task: let it end before the watches start.
  await new Promise((resolve) => setTimeout(resolve, 100));
  const trace = (window as { benchTrace?: (step: "start" | "stop") => Promise<void> }).benchTrace;
  await trace?.("start");
  stop = watchBlocking();
  const stopChangeLongTasks = watchLongTasks();
  for (let round = 0; round < 5; round++) {
    // Words no generated title has: the results are sorted by title and cut.
    const title = `${reopened ? "Numbat" : "Quokka"} ${["alpha", "bravo", "charlie", "delta", "wombat"][round]}`;
    started = performance.now();
    db.update("recipes", { id: ids[(round * 997) % count] as never, title });
    await until(() => search.searchRecipes({ query: title }).some((summary) => summary.title === title));
    changes.push(performance.now() - started);
  }
  const changeBlockMs = stop();
  const changeLongTaskMs = stopChangeLongTasks();
  await trace?.("stop");
  return {
    count,
    reopened,
    writeMs,
    idleBlockMs,
    shownMs,
    buildMs,
    buildBlockMs,
    buildLongTaskMs,
    changeLongTaskMs,
    heapBefore,
    heapShown,
    heapBuilt,
    searchMedian: percentile(times, 0.5),
    searchP95: percentile(times, 0.95),
    changeMedian: percentile(changes, 0.5),
    changeBlockMs,
  };
};

Object.assign(window, { benchSearch: run });
