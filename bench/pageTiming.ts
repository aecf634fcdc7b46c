// Timing helpers for benchmarks that run inside a page.

/** Watches the page's event loop; the returned stop gives the longest gap between turns of a timer. */
export const watchBlocking = () => {
  let last = performance.now();
  let longest = 0;
  let running = true;
  const turn = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) setTimeout(turn, 0);
  };
  setTimeout(turn, 0);
  return () => ((running = false), longest);
};

export const percentile = (values: number[], p: number) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) * p)]!;

/**
 * Watches the browser's own record of long work on the main thread, where it
 * keeps one: tasks, and frames with their rendering, of 50 ms or more. The
 * stop gives the longest seen (0 when none), or undefined where the browser
 * keeps no such record (WebKit). A timer's gaps over-count here: between short
 * frames the browser may run rendering before timers several frames running.
 */
export const watchLongTasks = (): (() => number | undefined) => {
  const types = ["longtask", "long-animation-frame"].filter((type) => PerformanceObserver.supportedEntryTypes.includes(type));
  if (types.length === 0) return () => undefined;
  let longest = 0;
  const observers = types.map((type) => {
    const observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) longest = Math.max(longest, entry.duration);
    });
    observer.observe({ type });
    return observer;
  });
  return () => {
    for (const observer of observers) {
      for (const entry of observer.takeRecords()) longest = Math.max(longest, entry.duration);
      observer.disconnect();
    }
    return longest;
  };
};
