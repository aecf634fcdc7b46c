// The magazines screen of the real application over a realistic generated
// library (full ingredient lines, methods of 100 to 500 words, tags, times, a
// photo each): from a press on "Magazines" to every "Discover" cover shown
// with its name and count, and then drawn with its photo, with the longest
// the page was blocked meanwhile. The magazines the screen must show are
// worked out here from the rules, over the library as generated.
import "../../tests/e2e/recipes-app/page";
import { allRecipeSummaries, type RecipeSummary } from "../../web/data";
import { parseDurationMinutes } from "../../web/recipeParts/parseDurationMinutes";
import { nextFrame, untilShown } from "../../tests/e2e/recipes-app/drive";
import { seedRealisticLibrary } from "../appLibrary";
import { watchBlocking, watchLongestFrame, watchLongTasks } from "../pageTiming";
import type { TruthDocument } from "../searchTruth";

const until = async (done: () => boolean, ms: number, what: string) => {
  const started = performance.now();
  while (!done()) {
    if (performance.now() - started > ms) throw new Error(`${what}: not within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
};

const phase = async (name: string | null) => {
  await (window as unknown as { benchPhase?: (name: string | null) => Promise<void> }).benchPhase?.(name);
};

const seasons = [
  ["Spring Favorites", ["spring", "fresh", "light", "salad", "asparagus", "pea", "lamb", "easter"]],
  ["Summer Grilling", ["summer", "grill", "bbq", "barbecue", "burger", "corn", "tomato", "watermelon", "picnic"]],
  ["Fall Comfort", ["fall", "autumn", "pumpkin", "apple", "cinnamon", "squash", "thanksgiving", "harvest", "maple"]],
  ["Winter Warmers", ["winter", "holiday", "christmas", "soup", "stew", "roast", "hot", "cocoa", "comfort"]],
] as const;
const seasonWords = new Set<string>(seasons.flatMap(([, words]) => words));

// Times are read as the library reads them (the program's settled rule, tested with the reader).
const minutesOf = (text: string | undefined): number | null => parseDurationMinutes(text) ?? null;

/** The "Discover" magazines the rules give for the library, in order: name and number of recipes. */
const expectedMagazines = (recipes: ReadonlyArray<RecipeSummary>): Array<{ name: string; count: number }> => {
  if (recipes.length < 3) return [];
  const offered: Array<{ name: string; count: number }> = [];
  const offer = (name: string, count: number) => count >= 3 && offered.push({ name, count });
  offer("Top Rated", recipes.filter((r) => r.rating >= 7).length);
  for (const [name, words] of seasons) {
    offer(name, recipes.filter((r) => {
      const text = [r.title, ...r.tags, ...r.ingredients].join(" ").toLowerCase();
      return words.some((word) => text.includes(word));
    }).length);
  }
  offer("Quick & Easy", recipes.filter((r) => {
    const minutes = minutesOf(r.totalTime) || minutesOf(r.cookTime) || minutesOf(r.prepTime);
    return minutes !== null && minutes <= 30;
  }).length);
  offer("Weekend Projects", recipes.filter((r) => {
    const minutes = minutesOf(r.totalTime) || minutesOf(r.cookTime);
    return minutes !== null && minutes >= 90;
  }).length);
  const byTag = new Map<string, number>();
  for (const recipe of recipes)
    for (const tag of recipe.tags) if (!seasonWords.has(tag.toLowerCase())) byTag.set(tag, (byTag.get(tag) ?? 0) + 1);
  // A stable sort: equal counts stay in the order the tags were first met.
  for (const [tag, count] of [...byTag].filter(([, n]) => n >= 3).sort((a, b) => b[1] - a[1]).slice(0, 6)) offer(tag, count);
  offer("Hidden Gems", Math.min(12, recipes.filter((r) => r.rating >= 5 && r.rating < 7).length));
  offer("Recently Added", Math.min(12, recipes.length));
  return offered;
};

/** The library's summaries hold what was written: the magazines are worked out from them. */
const summariesAsWritten = (documents: ReadonlyArray<TruthDocument>): string[] => {
  const written = new Map(documents.map((document) => [document.id, document]));
  const problems: string[] = [];
  for (const summary of allRecipeSummaries()) {
    const document = written.get(summary.id);
    if (!document) {
      problems.push(`the library holds ${summary.id}, never written`);
      continue;
    }
    const fields = (["title", "tags", "ingredients", "prepTime", "cookTime", "totalTime"] as const).filter(
      (field) => JSON.stringify(document[field] ?? undefined) !== JSON.stringify(summary[field]),
    );
    for (const field of fields)
      problems.push(`the library's ${field} of ${summary.id} is ${JSON.stringify(summary[field])} where ${JSON.stringify(document[field])} was written`);
  }
  return problems.slice(0, 5);
};

const discoverCards = () => {
  const section = [...document.querySelectorAll("section")].find((s) => s.querySelector("h2")?.textContent === "Discover");
  return [...(section?.querySelectorAll<HTMLElement>('[data-slot="magazine-card"]') ?? [])];
};
const shownMagazines = () =>
  discoverCards().map((card) => ({ name: card.querySelector("h3")?.textContent ?? "", count: Number.parseInt(card.querySelector("p")?.textContent ?? "", 10) }));

const run = async (count: number, photoBytes: number) => {
  let started = performance.now();
  const documents = await seedRealisticLibrary(count, { photoBytes });
  const storedMs = performance.now() - started;
  await until(() => allRecipeSummaries().length === count, 600_000, "every recipe in the library");
  const shownMs = performance.now() - started;
  const problems = summariesAsWritten(documents);
  const expected = expectedMagazines(allRecipeSummaries());
  const expectedText = JSON.stringify(expected);

  // The baseline: the longest gap of the same watch on the idle page.
  let stop = watchBlocking();
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const idleBlockMs = stop();

  const rounds: Array<{ listedMs: number; drawnMs: number; blockMs: number; longTaskMs: number | undefined }> = [];
  let longestFrame;
  for (let round = 0; round < 3; round++) {
    // From the recipes screen, as a user comes to the magazines: the first time from the
    // screen the program starts on, then back to it as the browser's back does.
    if (round > 0) history.back();
    await untilShown(() => document.querySelector('[data-slot="recipes-page"]') !== null && discoverCards().length === 0)
      .catch(() => { throw new Error(`the recipes screen not shown again, at ${location.pathname}`); });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    // A window too narrow for the sidebar lists the magazines in the tab bar's "More" sheet; the window routes by the address's hash, so the link ends with the path.
    if (!document.querySelector('a[href$="/magazines"]')) {
      [...document.querySelectorAll<HTMLButtonElement>('nav[aria-label="Main"] button')].find((button) => button.textContent?.trim() === "More")?.click();
      await untilShown(() => document.querySelector('a[href$="/magazines"]') !== null).catch(() => {
        throw new Error("no link to the magazines, nor one in the More sheet");
      });
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
    await phase(`opening the magazines, round ${round + 1}`);
    stop = watchBlocking();
    const stopLong = watchLongTasks();
    const stopFrame = watchLongestFrame();
    started = performance.now();
    document.querySelector<HTMLAnchorElement>('a[href$="/magazines"]')!.click();
    await untilShown(() => JSON.stringify(shownMagazines()) === expectedText, 120_000).catch(() => {
      problems.push(`the screen listed ${JSON.stringify(shownMagazines())} where ${expectedText} was due`);
    });
    const listedMs = performance.now() - started;
    const drawn = (card: HTMLElement) => {
      const img = card.querySelector("img");
      return img !== null && img.complete && img.naturalWidth > 0;
    };
    const allDrawn = await untilShown(() => discoverCards().every(drawn), 60_000).then(() => true, () => false);
    if (!allDrawn) problems.push(`press ${round + 1}: covers without their photo after 60 s: ${discoverCards().filter((card) => !drawn(card)).map((card) => card.querySelector("h3")?.textContent).join(", ")}`);
    const drawnMs = allDrawn ? performance.now() - started : Number.NaN;
    await nextFrame();
    rounds.push({ listedMs, drawnMs, blockMs: stop(), longTaskMs: stopLong() });
    const frame = stopFrame();
    if (frame && (!longestFrame || frame.durationMs > longestFrame.durationMs)) longestFrame = frame;
    await phase(null);
  }
  return { count, photoBytes, storedMs, shownMs, idleBlockMs, magazines: expected, rounds, longestFrame, problems };
};

Object.assign(window, { benchMagazines: run });
