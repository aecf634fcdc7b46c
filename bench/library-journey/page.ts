// What a cook does first with a library of 1,000 realistic recipes in the real
// application: the first cards after the start, the first open of several
// recipes' sheets and reopening one, typing in the search box, and scrolling
// the grid from top to bottom. Each figure stops once the frame that shows the
// result has been presented (the next frame's callbacks ran). The library is
// written by `benchSeedLibrary` in one start; `benchJourney` runs in later
// starts on a copy of that home (or profile).
import "../frame-startup/watchFirstFrame";
import "../../tests/e2e/recipes-app/page";
import { appDatabase, asRecipeId, recipeDetailQuery, recipeSummaries, searchIndexProgress } from "../../web/data";
import { cardTitles, scrollContainer, shownCount, typeSearch } from "../../tests/e2e/recipes-app/drive";
import { seedRealisticLibrary } from "../appLibrary";
import { percentile, watchBlocking } from "../pageTiming";
import { commonQueries, watchAnswers } from "../screenSearch";

const countLabel = (n: number) => `${n} ${n === 1 ? "recipe" : "recipes"}`;
const scrollStep = 400;

/**
 * The next frame's callbacks, or a second without any: the window under Xvfb can stop
 * drawing until it gets input, and a wait on frames alone would then wait for ever.
 * Such seconds are counted.
 */
let stalls = 0;
const nextFrame = () =>
  new Promise<number>((resolve) => {
    const timer = setTimeout(() => {
      stalls++;
      resolve(performance.now());
    }, 1000);
    requestAnimationFrame((at) => {
      clearTimeout(timer);
      resolve(at);
    });
  });

/** Until `done` holds, checked every frame; fails saying what was not shown. */
const shownOr = async (done: () => boolean, ms: number, what: string | (() => string)) => {
  const started = performance.now();
  while (!done()) {
    if (performance.now() - started > ms) throw new Error(`${typeof what === "string" ? what : what()}: not shown within ${ms} ms`);
    await nextFrame();
  }
};

const until = async (done: () => boolean, ms: number, what: string) => {
  const started = performance.now();
  while (!done()) {
    if (performance.now() - started > ms) throw new Error(`${what}: not within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
};

/** The sheet's fields are there: title, ingredient lines and the method's text. */
const sheetShown = () => {
  const title = document.querySelector<HTMLTextAreaElement>('[data-slot="sheet-content"] textarea[aria-label="Recipe Title"]');
  return Boolean(title?.value && document.querySelector('[data-slot="sheet-content"] .method-editor .ProseMirror p')?.textContent);
};

const cardOf = (title: string) => [...document.querySelectorAll<HTMLElement>('[data-slot="recipe-card"]')].find((card) => card.querySelector("h2")?.textContent === title);

/**
 * Where an open's time went, in ms from the click: the sheet in the document, the
 * store's answer for the recipe, the editor's code loaded, the editor in place of
 * its skeleton, the fields shown; and the longest gap between timer turns meanwhile.
 */
export type SheetSteps = Record<string, number>;

const watchSheetSteps = (started: number) => {
  const steps: SheetSteps = {};
  const at = (name: string) => {
    if (!(name in steps)) steps[name] = Math.round(performance.now() - started);
  };
  const look = () => {
    const content = document.querySelector('[data-slot="sheet-content"]');
    if (content) at("sheet");
    if (content && !content.querySelector('[data-testid="recipe-editor-skeleton"]') && content.querySelector('textarea[aria-label="Recipe Title"]')) at("editor");
    if (sheetShown()) at("fields");
    // The window's router keeps its address after the "#".
    const id = new URLSearchParams(location.search || location.hash.slice(location.hash.indexOf("?") + 1)).get("recipeId");
    if (id && !("asked" in steps)) {
      at("asked");
      // The sheet's own load of the recipe: the store hands back the same promise.
      void appDatabase.loadQuery(recipeDetailQuery(appDatabase, asRecipeId(id))).then(() => at("answered"));
    }
  };
  // The sheet's own import of the editor: the page's module map hands back the same one.
  void import("../../web/recipes/sheet/RecipeEditor").then(() => at("code"));
  const observer = new MutationObserver(look);
  observer.observe(document.body, { childList: true, subtree: true, attributes: true });
  let longestGap = 0;
  let tickAt = performance.now();
  let ticking = true;
  const tick = () => {
    const now = performance.now();
    longestGap = Math.max(longestGap, now - tickAt);
    tickAt = now;
    if (ticking) setTimeout(tick, 10);
  };
  setTimeout(tick, 10);
  return () => {
    observer.disconnect();
    ticking = false;
    for (const entry of performance.getEntriesByType("resource") as PerformanceResourceTiming[])
      if (entry.startTime >= started && entry.name.endsWith(".js")) steps[`code ${entry.name.slice(entry.name.lastIndexOf("/") + 1)}`] = Math.round(entry.responseEnd - started);
    steps["longest gap"] = Math.round(longestGap);
    return steps;
  };
};

/** Clicks the card and times the sheet until the frame showing its fields was presented. */
const openSheet = async (title: string, steps?: SheetSteps[]): Promise<number> => {
  const card = cardOf(title);
  if (!card) throw new Error(`no card "${title}" in the page`);
  const started = performance.now();
  const stop = steps ? watchSheetSteps(started) : undefined;
  card.click();
  try {
    await shownOr(sheetShown, 120_000, () => `the sheet of "${title}" ${stop ? `opened the first time (${JSON.stringify(stop())})` : "reopened"}`);
  } finally {
    if (stop) steps!.push(stop());
  }
  await nextFrame();
  return performance.now() - started;
};

const closeSheet = async () => {
  document.activeElement?.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  await until(() => document.querySelector('[data-slot="sheet-content"]') === null, 60_000, "the sheet closed");
  await nextFrame();
};

const seedLibrary = async (count: number, photoBytes: number) => {
  await seedRealisticLibrary(count, { photoBytes });
  await until(() => recipeSummaries.size === count, 600_000, "every recipe in the library");
  await until(() => searchIndexProgress().complete, 1_800_000, "search index complete");
  return { count };
};

/**
 * `opens` recipes opened for the first time (the first also loads the
 * editor's code), then the first of them reopened `reopens` times; `typing`
 * false leaves out the search box and scrolling.
 */
const journey = async (count: number, opens: number, reopens: number, typing: boolean) => {
  await until(() => Boolean((window as { startupSteps?: unknown }).startupSteps), 120_000, "the first cards drawn");
  const steps = (window as unknown as { startupSteps: Record<string, number> & { drawnAt: number } }).startupSteps;
  await shownOr(() => shownCount() === countLabel(count) && cardTitles().length >= opens, 300_000, "the library");
  const libraryShownAt = performance.timeOrigin + performance.now();
  // Cards from the first rows on: each open is of a recipe not opened before in this start.
  const titles = cardTitles().slice(0, opens);
  const firstOpens: number[] = [];
  const firstOpenSteps: SheetSteps[] = [];
  for (const title of titles) {
    firstOpens.push(await openSheet(title, firstOpenSteps));
    await closeSheet();
  }
  const reopened: number[] = [];
  for (let i = 0; i < reopens; i++) {
    reopened.push(await openSheet(titles[0]!));
    await closeSheet();
  }
  if (!typing) return { steps, libraryShownAt, firstOpens, firstOpenSteps, reopened, stalls };

  await until(() => searchIndexProgress().complete, 1_800_000, "search index complete");
  const indexedAt = performance.timeOrigin + performance.now();
  const { answers } = watchAnswers();
  const keystrokes: number[] = [];
  for (const query of commonQueries) {
    for (let length = 1; length <= query.length; length++) {
      const text = query.slice(0, length);
      // The screen searches for the words typed: a text ending in a space is searched without it.
      if (text.endsWith(" ")) continue;
      answers.delete(text);
      const started = performance.now();
      typeSearch(text);
      await shownOr(() => {
        const answer = answers.get(text);
        return answer !== undefined && shownCount() === countLabel(answer.length);
      }, 120_000, () => `the answer for "${text}" (the screen showed ${shownCount()}, the index ${answers.get(text)?.length})`);
      await nextFrame();
      keystrokes.push(performance.now() - started);
    }
    typeSearch("");
    await shownOr(() => shownCount() === countLabel(count), 120_000, "the whole library again");
  }

  const scroller = scrollContainer();
  scroller.scrollTop = 0;
  await nextFrame();
  let frameAt = await nextFrame();
  let slowFrames = 0;
  let longestFrameGap = 0;
  const started = frameAt;
  for (let before = -1; scroller.scrollTop !== before; ) {
    before = scroller.scrollTop;
    scroller.scrollTop += scrollStep;
    const at = await nextFrame();
    if (at - frameAt > 50) slowFrames++;
    longestFrameGap = Math.max(longestFrameGap, at - frameAt);
    frameAt = at;
  }
  return {
    steps, libraryShownAt, indexedAt, firstOpens, firstOpenSteps, reopened,
    keystrokeMedian: percentile(keystrokes, 0.5),
    keystrokeP95: percentile(keystrokes, 0.95),
    keystrokes: keystrokes.length,
    scrollMs: frameAt - started,
    stalls,
    slowFrames,
    longestFrameGap,
  };
};

/**
 * The start as the search sees it: the first cards, the whole library shown
 * and search complete (wall-clock times, comparable with the process start),
 * with the longest gap between timer turns from the library shown until then.
 */
const indexed = async (count: number) => {
  await until(() => Boolean((window as { startupSteps?: unknown }).startupSteps), 300_000, "the first cards drawn");
  const steps = (window as unknown as { startupSteps: Record<string, number> & { drawnAt: number } }).startupSteps;
  await shownOr(() => shownCount() === countLabel(count), 600_000, "the library");
  const libraryShownAt = performance.timeOrigin + performance.now();
  const stop = watchBlocking();
  await until(() => searchIndexProgress().complete, 1_800_000, "search index complete");
  const indexedAt = performance.timeOrigin + performance.now();
  return { steps, libraryShownAt, indexedAt, blockMs: stop() };
};

Object.assign(window, { benchSeedLibrary: seedLibrary, benchJourney: journey, benchIndexed: indexed });
