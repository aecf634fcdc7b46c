/**
 * A page script that makes a file import take as long as a test needs: the
 * import worker's batches (25 recipes each) reach the page `gapMs` apart, so
 * the import is under way, and the page idle, most of the time. Run it before
 * the import starts.
 */
export const trickleImport = (gapMs: number) => `(() => {
  const Real = window.Worker;
  window.Worker = class extends Real {
    constructor(url, options) {
      super(url, options);
      if (!String(url).includes("import.worker")) return;
      let handler = null;
      Object.defineProperty(this, "onmessage", { get: () => handler, set: (value) => (handler = value) });
      const queue = [];
      let busy = false;
      const pump = () => {
        if (busy || queue.length === 0) return;
        busy = true;
        const event = queue.shift();
        const batch = event.data && event.data.type === "batch";
        setTimeout(() => {
          busy = false;
          if (handler) handler.call(this, event);
          pump();
        }, batch ? ${gapMs} : 0);
      };
      this.addEventListener("message", (event) => {
        queue.push(event);
        pump();
      });
    }
  };
})();`;
