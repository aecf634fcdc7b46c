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
