/**
 * Page scripts that make a file import take as long as a test needs. The
 * import worker's batches (25 recipes each) reach the page `gapMs` apart, or,
 * held, the first at once and the others when the page calls
 * `window.releaseImport()`. Its other messages pass at once, its end behind the
 * last batch. Run one before the import starts.
 */
const slowed = (wait: string) => `(() => {
  const Real = window.Worker;
  window.Worker = class extends Real {
    constructor(url, options) {
      super(url, options);
      if (!String(url).includes("import.worker")) return;
      let handler = null;
      Object.defineProperty(this, "onmessage", { get: () => handler, set: (value) => (handler = value) });
      let held = Promise.resolve();
      let batches = 0;
      const pass = (event) => handler && handler.call(this, event);
      this.addEventListener("message", (event) => {
        const type = event.data && event.data.type;
        if (type !== "batch" && type !== "complete") return pass(event);
        const batch = type === "batch" ? ++batches : 0;
        held = held.then(() => ${wait}).then(() => pass(event));
      });
    }
  };
})();`;

export const trickleImport = (gapMs: number) =>
  slowed(`new Promise((resolve) => setTimeout(resolve, batch ? ${gapMs} : 0))`);

export const holdImportAfterFirstBatch = () =>
  `window.importReleased = new Promise((resolve) => (window.releaseImport = resolve));` +
  slowed(`batch === 1 ? undefined : window.importReleased`);
