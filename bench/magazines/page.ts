// Every generated magazine over a generated library, in a real page, with the
// page's event loop watched for the longest stretch it could not run.
import { toRecipeSummary, type RecipeSummary } from "../../web/data/recipeSummary";
import { autoMagazines, autoMagazinesInSlices } from "../../web/magazines/collections";
import { recipeLibrary } from "../../tests/e2e/recipes-app/recipeLibrary";

/** Fresh summaries, as the library holds them after a start: nothing about them worked out yet. */
const library = (count: number): RecipeSummary[] =>
  Array.from({ length: count }, (_, i) => {
    const { title, method, rating, totalTime, lines, tags } = recipeLibrary(i);
    return toRecipeSummary({
      id: `recipe-${i}`, title, method, rating, totalTime, createdAt: new Date(Date.UTC(2025, 0, 1) + i * 60_000).toISOString(),
      ingredients: lines.map((item) => ({ item })), tags: tags.map((tag) => ({ tag })), pictures: [],
    });
  });

/** The longest gap between turns of a message loop while the page works. */
const watchBlocking = () => {
  let last = performance.now();
  let longest = 0;
  let running = true;
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) channel.port2.postMessage(null);
  };
  channel.port2.postMessage(null);
  return () => {
    running = false;
    channel.port1.close();
    return longest;
  };
};

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

const run = async (count: number) => {
  const rounds = 7;
  const sliced: number[] = [];
  const slicedBlocks: number[] = [];
  const atOnce: number[] = [];
  const rereads: number[] = [];
  let magazines = 0;
  for (let round = 0; round < rounds; round++) {
    const recipes = library(count);
    await new Promise((resolve) => setTimeout(resolve, 50));
    const stop = watchBlocking();
    const started = performance.now();
    magazines = (await autoMagazinesInSlices(recipes))!.length;
    sliced.push(performance.now() - started);
    slicedBlocks.push(stop());

    // At once, as a library of up to 2,000 recipes is done, on summaries never seen ...
    const fresh = library(count);
    let at = performance.now();
    autoMagazines(fresh);
    atOnce.push(performance.now() - at);
    // ... and again on the same summaries, as every 2 s reading after a change does.
    at = performance.now();
    autoMagazines(fresh);
    rereads.push(performance.now() - at);
  }
  return {
    count, magazines,
    firstSlicedMs: sliced[0]!, firstBlockMs: slicedBlocks[0]!,
    slicedMedianMs: median(sliced), medianBlockMs: median(slicedBlocks), worstBlockMs: Math.max(...slicedBlocks),
    atOnceMedianMs: median(atOnce), rereadMedianMs: median(rereads),
  };
};

Object.assign(window, { benchMagazines: run });
