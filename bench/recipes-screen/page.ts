// The recipes screen of the real application over a realistic generated
// library (full ingredient lines, methods of 100 to 500 words, tags, times, a
// photo each): from a keystroke in the search box to the grid showing the
// new result, and the longest the page was blocked while the grid scrolls
// from top to bottom. Every result is judged by brute force over the
// generated texts, not by the index under test.
import "../../tests/e2e/recipes-app/page";
import { recipeSummaries, searchIndexProgress } from "../../web/data";
import { cardsInPage, cardTitles, nextFrame, scrollContainer, searchBox, shownCount, typeSearch, untilShown } from "../../tests/e2e/recipes-app/drive";
import { seedRealisticLibrary } from "../appLibrary";
import { percentile, watchBlocking, watchLongestFrame, watchLongTasks, type LongestFrame } from "../pageTiming";
import { createSearchTruth, judgeAnswer } from "../searchTruth";
import { commonQueries, rareTitleWords, watchAnswers } from "../screenSearch";
import { watchTypedKeys, type TypedKey } from "./typedAtStart";

type Bridge = { invoke(command: string, args?: unknown): Promise<unknown> };
/** To the benchmark, which sends the keys: an event in the window, a field of `window.bench` in a browser. */
const report = (name: string, payload: unknown) => {
  const bench = ((window as unknown as { bench?: Record<string, unknown> }).bench ??= {});
  bench[name] = payload;
  void (window as { __MORVEL__?: Bridge }).__MORVEL__?.invoke("plugin:event|emit", { event: `bench://${name}`, payload }).catch(() => {});
};

const countLabel = (n: number) => `${n} ${n === 1 ? "recipe" : "recipes"}`;

/** Pixels per frame: a brisk fling, some 24,000 px a second. */
const scrollStep = 400;

/** `what` is called when the time is up, to say how far it got. */
const until = async (done: () => boolean, ms: number, what: () => string) => {
  const started = performance.now();
  while (!done()) {
    if (performance.now() - started > ms) throw new Error(`${what()}: not within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
};

/** Tells a profiler watching the page (Chromium's, from the benchmark) which phase begins; null ends the last. */
const phase = async (name: string | null) => {
  await (window as unknown as { benchPhase?: (name: string | null) => Promise<void> }).benchPhase?.(name);
};

const run = async (count: number, photoBytes: number) => {
  let started = performance.now();
  const documents = await seedRealisticLibrary(count, { photoBytes });
  const storedMs = performance.now() - started;
  // Counted without copying the library: a copy every 20 ms took a few per cent of the window's page thread.
  await until(
    () => recipeSummaries.size === count,
    600_000,
    () => `every recipe in the library (stored in ${(storedMs / 1000).toFixed(1)} s; the library held ${recipeSummaries.size} of ${count})`,
  );
  await untilShown(() => shownCount() === countLabel(count) && cardTitles().length > 0, 120_000);
  const shownMs = performance.now() - started;
  // Measured once search answers from the index, which it does once it covers the library.
  await until(() => searchIndexProgress().complete, 1_800_000, () => "search index complete");
  const indexedMs = performance.now() - started;

  // Worked out beforehand, so the benchmark's own searching is not counted as the screen's.
  const truth = createSearchTruth(documents);
  const queries = [...rareTitleWords(documents, truth, 6), ...commonQueries];
  const titles = new Map(documents.map((document) => [document.id, document.title as string]));
  const texts = [...new Set(queries.flatMap((query) => [...query].map((_, i) => query.slice(0, i + 1))))];
  const expected = new Map(texts.map((text) => [text, truth.matchesByField(text)]));
  const firstTitle = (ids: ReadonlyArray<string>) =>
    ids.map((id) => titles.get(id)!).reduce<string | undefined>((first, title) => (first === undefined || title.localeCompare(first) < 0 ? title : first), undefined);

  // The baseline: the longest gap of the same watch on the page left idle, with the library shown.
  let stop = watchBlocking();
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const idleBlockMs = stop();

  const { answers, searched } = watchAnswers();
  // Each keystroke's steps: to the search asked (the screen's 50 ms delay and its timer), the
  // search itself, and from its answer to the frame showing it presented (rendering and painting).
  const toSearch: number[] = [];
  const searching: number[] = [];
  const toShown: number[] = [];
  await phase("typing");
  const keystrokes: number[] = [];
  const problems: string[] = [];
  let exact = 0;
  stop = watchBlocking();
  let stopLong = watchLongTasks();
  for (const query of queries) {
    for (let length = 1; length <= query.length; length++) {
      const text = query.slice(0, length);
      answers.delete(text);
      searched.delete(text);
      const firstShown = new WeakMap<string[], string | undefined>();
      started = performance.now();
      typeSearch(text);
      // Shown: the screen's count and its first card are those of the index's answer for this text.
      const shown = await untilShown(() => {
        const answer = answers.get(text);
        if (!answer) return false;
        if (!firstShown.has(answer)) firstShown.set(answer, firstTitle(answer));
        const first = firstShown.get(answer);
        return shownCount() === countLabel(answer.length) && (first === undefined || cardTitles()[0] === first);
      }, 120_000).then(() => true, () => false);
      if (!shown) {
        problems.push(`"${text}": the screen did not show the index's answer within 120 s (it showed ${shownCount()}, first "${cardTitles()[0]}")`);
        continue;
      }
      // The check ran in a frame's callbacks: the frame that paints the answer follows them, and
      // the next frame's callbacks run once it has been presented.
      await nextFrame();
      const shownAt = performance.now();
      keystrokes.push(shownAt - started);
      const steps = searched.get(text)!;
      toSearch.push(steps.from - started);
      searching.push(steps.to - steps.from);
      toShown.push(shownAt - steps.to);
      const judged = judgeAnswer(expected.get(text)!, answers.get(text)!);
      if (judged.exact) exact++;
      for (const problem of judged.problems) problems.push(`"${text}": ${problem} (${judged.matching} match)`);
    }
    typeSearch("");
    await untilShown(() => shownCount() === countLabel(count), 120_000);
  }
  const typingBlockMs = stop();
  const typingLongestTaskMs = stopLong();

  const scroller = scrollContainer();
  scroller.scrollTop = 0;
  await nextFrame();
  await phase("scrolling");
  let mostCards = 0;
  let longestFrameGap = 0;
  stop = watchBlocking();
  stopLong = watchLongTasks();
  const stopFrame = watchLongestFrame();
  started = performance.now();
  let frameAt = started;
  // What each frame brought: cards put in the page and photos shown since the frame before.
  let seenCards = new Set<Element>();
  let seenPhotos = new Set<Element>();
  let longestFrameWork = { newCards: 0, newPhotos: 0 };
  let slowFrames = 0;
  for (let before = -1; scroller.scrollTop !== before; ) {
    before = scroller.scrollTop;
    scroller.scrollTop += scrollStep;
    const at = await nextFrame();
    const cards = new Set(document.querySelectorAll('[data-slot="recipe-card"]'));
    const photos = new Set([...document.querySelectorAll('[data-slot="recipe-card"] img')].filter((img) => (img as HTMLImageElement).complete));
    const work = { newCards: [...cards].filter((card) => !seenCards.has(card)).length, newPhotos: [...photos].filter((img) => !seenPhotos.has(img)).length };
    if (at - frameAt > 50) slowFrames++;
    if (at - frameAt > longestFrameGap) {
      longestFrameGap = at - frameAt;
      longestFrameWork = work;
    }
    seenCards = cards;
    seenPhotos = photos;
    frameAt = at;
    mostCards = Math.max(mostCards, cardsInPage());
  }
  const scrollMs = performance.now() - started;
  const scrollBlockMs = stop();
  const scrollLongestTaskMs = stopLong();
  const scrollLongestFrame: LongestFrame | undefined = stopFrame();
  await phase(null);
  // After the fling: until every card left in the page shows its photo, drawn.
  started = performance.now();
  const cardPhotos = () => [...document.querySelectorAll('[data-slot="recipe-card"]')].map((card) => card.querySelector("img"));
  const allDrawn = photoBytes === 0 || (await untilShown(() => cardPhotos().every((img) => img !== null && img.complete && img.naturalWidth > 0), 120_000).then(() => true, () => false));
  const photosAfterScrollMs = allDrawn ? performance.now() - started : Number.NaN;
  const picturesShown = cardPhotos().filter((img) => img !== null).length;

  return {
    count, photoBytes, storedMs, shownMs, indexedMs, idleBlockMs,
    keystrokeMedian: percentile(keystrokes, 0.5),
    keystrokeP95: percentile(keystrokes, 0.95),
    keystrokes: keystrokes.length,
    keystrokeSteps: ([["to the search", toSearch], ["the search", searching], ["answer to shown", toShown]] as const).map(([step, times]) => ({
      step, median: percentile(times, 0.5), p95: percentile(times, 0.95),
    })),
    exact,
    problems,
    typingBlockMs,
    typingLongestTaskMs,
    scrollMs,
    scrollStep,
    scrollBlockMs,
    scrollLongestTaskMs,
    scrollLongestFrame,
    longestFrameGap,
    longestFrameWork,
    slowFrames,
    mostCards,
    picturesShown,
    photosAfterScrollMs,
    queries,
  };
};

/** Writes the library, for later starts; resolves once the index covers it. */
const seedOnly = async (count: number, photoBytes: number) => {
  await seedRealisticLibrary(count, { photoBytes });
  await until(() => recipeSummaries.size === count, 600_000, () => `every recipe in the library (held ${recipeSummaries.size})`);
  await until(() => searchIndexProgress().complete, 1_800_000, () => "search index complete");
  return { count };
};

/**
 * A start on that library: as soon as the search box shows, says where it is
 * ("typing-ready"); then, for each step, says it is ready for it and reports
 * the keys once the last text's answer is shown: `paced` typed at a cook's
 * pace, then the box emptied, then `ahead` typed faster than answers come.
 */
const typeAtStart = async (count: number, paced: string, ahead: string) => {
  const startedAt = performance.timeOrigin;
  await untilShown(() => searchBox() !== null && cardTitles().length > 0, 300_000);
  const box = searchBox()!;
  const keys = watchTypedKeys(() => report("typing-focused", true));
  const { x, y, width, height } = box.getBoundingClientRect();
  const steps: Array<{ step: string; keys: TypedKey[]; problem?: string }> = [];
  for (const [step, text] of [["paced", paced], ["emptied", ""], ["ahead", ahead]] as const) {
    report(`ready-${step}`, { x: x + width / 2, y: y + height / 2, sinceStartMs: performance.timeOrigin + performance.now() - startedAt, indexComplete: searchIndexProgress().complete });
    steps.push({ step, ...(await keys.typed(text, countLabel(count))) });
  }
  await until(() => searchIndexProgress().complete, 1_800_000, () => "search index complete");
  return { steps, indexedMs: performance.now() };
};

Object.assign(window, { benchRecipesScreen: run, benchSeedOnly: seedOnly, benchTypeAtStart: typeAtStart });
