// The page notes how it started: whether the shell's bridge was there before the page's
// first script, the page's origin and when that script ran. The window tests' build of the
// program reads the note once the page has loaded; nothing else does. Imported first by the
// page's entry, so its body is the first of the page's code to run.
Object.defineProperty(window, "__morvelStart", {
  value: Object.freeze({ bridgeAtFirstScript: "__MORVEL__" in window, origin: location.origin, firstScriptAt: Date.now() }),
});

export {};
