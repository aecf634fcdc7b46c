// The first recipe a cook opens after starting the program: the application
// itself, with its database worker watched (bench/workerTrace), over a library
// of realistic recipes with photos. Once the first cards are drawn the page
// says where the first card is; the benchmark clicks it with real input, and
// the page says when the sheet's title and picture have been drawn, with the
// worker's messages until then. `benchSeed` writes the library in one start.
// A start that restores a sheet left open says when it was drawn likewise.
import "./startAt";
import "../../tests/e2e/workerTrace/pageTrace";
import { cardsDrawn } from "../frame-startup/watchFirstFrame";
import "../../tests/e2e/recipes-app/page";
import { recipeSummaries, searchIndexProgress } from "../../web/data";
import { seedRealisticLibrary } from "../appLibrary";
import { workerTrace } from "../../tests/e2e/workerTrace/pageTrace";

type Bridge = { invoke(command: string, args?: unknown): Promise<unknown> };
const now = () => performance.timeOrigin + performance.now();

/** To the benchmark: an event in the window, a field of `window.bench` in a browser. */
const report = (name: string, payload: unknown) => {
  const bench = ((window as unknown as { bench?: Record<string, unknown> }).bench ??= {});
  bench[name] = payload;
  void (window as { __MORVEL__?: Bridge }).__MORVEL__?.invoke("plugin:event|emit", { event: `bench://${name}`, payload }).catch(() => {});
};

/** The next frame's callbacks, or a second without one (a window under Xvfb may not draw until input). */
const nextFrame = () =>
  new Promise<void>((resolve) => {
    const timer = setTimeout(resolve, 1000);
    requestAnimationFrame(() => {
      clearTimeout(timer);
      resolve();
    });
  });

const until = async (done: () => boolean, ms: number, what: string) => {
  const started = performance.now();
  while (!done()) {
    if (performance.now() - started > ms) throw new Error(`${what}: not within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
};

const seed = async (count: number, photoBytes: number) => {
  await seedRealisticLibrary(count, { photoBytes });
  await until(() => recipeSummaries.size === count, 600_000, "every recipe in the library");
  await until(() => searchIndexProgress().complete, 1_800_000, "search index complete");
  return { count };
};

const sheet = () => document.querySelector('[data-slot="sheet-content"]');
const titleShown = () => Boolean(sheet()?.querySelector<HTMLTextAreaElement>('textarea[aria-label="Recipe Title"]')?.value);
const pictureShown = () => {
  const picture = sheet()?.querySelector("img");
  return Boolean(picture?.complete && picture.naturalWidth > 0);
};

/** Where the sheet's time went, in wall-clock ms: each step once, when first seen. */
const watchSheet = (clickSeenAt: number) => {
  const steps: Record<string, number> = {};
  const at = (name: string) => (steps[name] ??= now());
  void import("../../web/recipes/sheet/RecipeEditor").then(() => at("editor code"));
  const look = () => {
    if (sheet()) at("sheet");
    if (titleShown()) at("title");
    if (pictureShown()) at("picture");
    // Only looked at: a load of the sheet's query from here would ask for it earlier than the sheet does.
    if (/[?&]recipeId=/.test(location.href)) at("address");
  };
  const observer = new MutationObserver(look);
  observer.observe(document.body, { childList: true, subtree: true, attributes: true });
  // What the page shows when the sheet is still not drawn a minute on.
  const stuck = setTimeout(() => {
    const content = sheet();
    report("stuck", {
      steps,
      address: location.href,
      sheet: content ? content.innerHTML.slice(0, 600) : null,
      trace: workerTrace(),
    });
  }, 60_000);
  void (async () => {
    for (;;) {
      look();
      if (titleShown() && pictureShown()) break;
      await nextFrame();
    }
    clearTimeout(stuck);
    observer.disconnect();
    // The frame holding them follows these callbacks; the next one's run once it was presented.
    await nextFrame();
    await nextFrame();
    const id = new URLSearchParams(location.search || location.hash.slice(location.hash.indexOf("?") + 1)).get("recipeId");
    report("sheet", { clickSeenAt, drawnAt: now(), recipeId: id, steps, trace: workerTrace() });
  })();
};

void cardsDrawn.then((drawnAt) => {
  const card = document.querySelector<HTMLElement>('[data-slot="recipe-card"]');
  if (!card) return;
  const { x, y, width } = card.getBoundingClientRect();
  // On the card's picture: anywhere on a card but its stars opens it.
  report("cards", { drawnAt, x: x + width / 2, y: y + width / 2, title: card.querySelector("h2")?.textContent, steps: (window as { startupSteps?: unknown }).startupSteps });
});

let clicked = false;
// A sheet restored at start: timed from the page's start.
if ((window as { benchRestoreSheet?: string }).benchRestoreSheet) {
  clicked = true;
  watchSheet(performance.timeOrigin);
}

document.addEventListener(
  "pointerdown",
  (event) => {
    if (!event.isTrusted || clicked) return;
    clicked = true;
    const clickSeenAt = performance.timeOrigin + event.timeStamp;
    report("clicked", { clickSeenAt, handledAt: now() });
    watchSheet(clickSeenAt);
  },
  { capture: true },
);

Object.assign(window, { benchSeed: seed });
