// Runs before the application's code: the first frame drawn with recipe cards
// on the recipes route (real cards, not their placeholders) is reported to the
// benchmark as a wall-clock time, comparable with the process start.
type Bridge = { invoke(command: string, args?: unknown): Promise<unknown> };

// The window routes by the address's fragment, a browser by its path.
const shown = () =>
  (location.hash.startsWith("#/recipes") || location.pathname.startsWith("/recipes")) &&
  document.querySelector('[data-slot="loading-screen"]') === null &&
  document.querySelector('[data-slot="recipe-card"]') !== null;

// The steps on the way, as wall-clock times: the database worker made, its
// first answer (its start-up done), its first query rows, the layout shown,
// the library's summaries in (marked by the page).
const steps: Record<string, number> = {};
export const mark = (name: string) => (steps[name] ??= performance.timeOrigin + performance.now());
const PageWorker = window.Worker;
window.Worker = class extends PageWorker {
  constructor(url: string | URL, options?: WorkerOptions) {
    super(url, options);
    if (!options?.name?.startsWith("darvo-db")) return;
    mark("workerMade");
    this.addEventListener("message", (event: MessageEvent<{ type?: string }>) => {
      mark("workerFirstAnswer");
      if (event.data?.type === "onQueryPatches") mark("firstQueryRows");
    });
  }
};

let drawn: (drawnAt: number) => void;
/** When the first cards were drawn (wall-clock ms). */
export const cardsDrawn = new Promise<number>((resolve) => (drawn = resolve));

const report = (drawnAt: number) => {
  drawn(drawnAt);
  // Read from here in a browser, which has no bridge.
  Object.assign(window, { startupSteps: { drawnAt, ...steps } });
  const bridge = (window as { __MORVEL__?: Bridge }).__MORVEL__;
  void bridge
    ?.invoke("plugin:event|emit", { event: "bench://recipes-drawn", payload: { drawnAt, ...steps } })
    .catch(() => {});
};

const observer = new MutationObserver(() => {
  if (document.querySelector('[data-slot="page-layout"]')) mark("layoutShown");
  if (!shown()) return;
  observer.disconnect();
  mark("cardsInDocument");
  // Two animation frames on, the first frame holding these changes has been drawn.
  requestAnimationFrame(() => requestAnimationFrame(() => report(performance.timeOrigin + performance.now())));
});
observer.observe(document, { childList: true, subtree: true, attributes: true });
