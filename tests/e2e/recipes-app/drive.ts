// In-page steps shared by the desktop-window test and the benchmark: typing
// into the search box the way the keyboard does, reading what the screen
// shows, and scrolling its scroll container.
export const searchBox = () => document.querySelector<HTMLInputElement>('input[aria-label="Search recipes"]');

/** Puts text into the search box as typing does, so the screen's handler sees it. */
export const typeSearch = (text: string): void => {
  const input = searchBox()!;
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, text);
  input.dispatchEvent(new Event("input", { bubbles: true }));
};

export const shownCount = () => document.querySelector('[data-slot="recipe-count"]')?.textContent ?? "";
export const cardTitles = () => [...document.querySelectorAll('[data-slot="recipe-card"] h2')].map((h) => h.textContent ?? "");
export const cardsInPage = () => document.querySelectorAll('[data-slot="recipe-card"], [data-slot="recipe-card-skeleton"]').length;

export const scrollContainer = (): HTMLElement => {
  let at = document.querySelector<HTMLElement>('[data-slot="recipes-page"]')!.parentElement;
  while (at && !/(auto|scroll)/.test(getComputedStyle(at).overflowY)) at = at.parentElement;
  return at!;
};

export const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));

/** Resolves once `done` holds, checked every frame; rejects after `ms`. */
export const untilShown = async (done: () => boolean, ms = 60_000): Promise<void> => {
  const started = performance.now();
  while (!done()) {
    if (performance.now() - started > ms) throw new Error("not shown in time");
    await nextFrame();
  }
};

/** A moment for the window to show what the page holds, before a screenshot. */
export const settle = async () => {
  await nextFrame();
  await nextFrame();
  await new Promise((resolve) => setTimeout(resolve, 700));
};
