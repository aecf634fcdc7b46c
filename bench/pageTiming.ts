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

/** The longest frame by the browser's own record, with where its time went. */
export interface LongestFrame {
  readonly durationMs: number;
  /** From the frame's start to its rendering: scripts, tasks and callbacks. */
  readonly beforeRenderMs: number;
  /** Rendering: animation-frame callbacks, then style and layout, then paint. */
  readonly renderMs: number;
  readonly styleAndLayoutMs: number;
  readonly scripts: ReadonlyArray<{ readonly what: string; readonly ms: number; readonly forcedLayoutMs: number }>;
  /** Milliseconds from the watch's start. */
  readonly atMs: number;
  /** The longest task by the browser's record, which may lie outside any frame it records. */
  readonly longestTask?: { readonly atMs: number; readonly durationMs: number; readonly what: string };
}

interface FrameTiming extends PerformanceEntry {
  readonly renderStart: number;
  readonly styleAndLayoutStart: number;
  readonly scripts: ReadonlyArray<{
    readonly invoker: string; readonly invokerType: string; readonly sourceURL: string; readonly sourceFunctionName: string;
    readonly sourceCharPosition: number; readonly duration: number; readonly forcedStyleAndLayoutDuration: number;
  }>;
}

/**
 * Watches long animation frames where the browser records them (Chromium);
 * the stop gives the longest with its scripts, or undefined where none is
 * recorded.
 */
export const watchLongestFrame = (): (() => LongestFrame | undefined) => {
  if (!PerformanceObserver.supportedEntryTypes.includes("long-animation-frame")) return () => undefined;
  const from = performance.now();
  let longest: FrameTiming | undefined;
  let longestTask: PerformanceEntry | undefined;
  const take = (entries: PerformanceEntryList) => {
    for (const entry of entries) {
      if (entry.entryType === "longtask") {
        if (!longestTask || entry.duration > longestTask.duration) longestTask = entry;
      } else if (!longest || entry.duration > longest.duration) longest = entry as FrameTiming;
    }
  };
  const observer = new PerformanceObserver((list) => take(list.getEntries()));
  observer.observe({ type: "long-animation-frame" });
  const tasks = new PerformanceObserver((list) => take(list.getEntries()));
  tasks.observe({ type: "longtask" });
  return () => {
    take(observer.takeRecords());
    take(tasks.takeRecords());
    observer.disconnect();
    tasks.disconnect();
    if (!longest) return undefined;
    const attribution = (longestTask as (PerformanceEntry & { attribution?: ReadonlyArray<{ name: string; containerType: string; containerName: string }> }) | undefined)?.attribution?.[0];
    const end = longest.startTime + longest.duration;
    const file = (url: string) => url.slice(url.lastIndexOf("/") + 1) || url;
    return {
      durationMs: longest.duration,
      beforeRenderMs: (longest.renderStart || end) - longest.startTime,
      renderMs: longest.renderStart ? end - longest.renderStart : 0,
      styleAndLayoutMs: longest.styleAndLayoutStart ? end - longest.styleAndLayoutStart : 0,
      scripts: longest.scripts.map((script) => ({
        what: `${script.invokerType} ${script.invoker} → ${script.sourceFunctionName || "(anonymous)"} in ${file(script.sourceURL)}:${script.sourceCharPosition}`,
        ms: script.duration,
        forcedLayoutMs: script.forcedStyleAndLayoutDuration,
      })),
      atMs: longest.startTime - from,
      ...(longestTask
        ? { longestTask: { atMs: longestTask.startTime - from, durationMs: longestTask.duration, what: `${longestTask.name}${attribution ? ` (${attribution.name} ${attribution.containerType} ${attribution.containerName})` : ""}` } }
        : {}),
    };
  };
};
