// Inside the desktop shell the page tells it how it started: whether the shell's bridge
// was there before the page's first script, and the page's origin. Imported first by
// the page's entry, so its body is the first of the page's code to run; the window
// tests read this report.
type Bridge = { invoke(command: string, args?: unknown): Promise<unknown> };

const bridgeAtFirstScript = "__MORVEL__" in window;
const firstScriptAt = Date.now();

// Reported once the page is loaded, so a bridge that came late can still say so.
window.addEventListener("load", () => {
  const bridge = (window as { __MORVEL__?: Bridge }).__MORVEL__;
  void bridge
    ?.invoke("plugin:event|emit", {
      event: "morvel://page-started",
      payload: { bridgeAtFirstScript, origin: location.origin, firstScriptAt },
    })
    .catch(() => {});
});

export {};
