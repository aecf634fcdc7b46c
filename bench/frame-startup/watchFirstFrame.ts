// Runs before the application's code: the first frame drawn while the recipes
// route shows its screen (the layout in place, no loading view) is reported to
// the benchmark as a wall-clock time, comparable with the process start.
type Bridge = { invoke(command: string, args?: unknown): Promise<unknown> };

const shown = () =>
  location.hash.startsWith("#/recipes") &&
  document.querySelector('[data-slot="page-layout"]') !== null &&
  document.querySelector('[data-slot="loading-screen"]') === null;

const report = (drawnAt: number) => {
  const bridge = (window as { __MORVEL__?: Bridge }).__MORVEL__;
  void bridge?.invoke("plugin:event|emit", { event: "bench://recipes-drawn", payload: { drawnAt } }).catch(() => {});
};

const observer = new MutationObserver(() => {
  if (!shown()) return;
  observer.disconnect();
  // Two animation frames on, the first frame holding these changes has been drawn.
  requestAnimationFrame(() => requestAnimationFrame(() => report(performance.timeOrigin + performance.now())));
});
observer.observe(document, { childList: true, subtree: true, attributes: true });
