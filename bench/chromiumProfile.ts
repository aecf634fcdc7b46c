// A sampled profile of a benchmark page's main thread in Chromium, phase by
// phase as the page announces them through `window.benchPhase(name)`: for
// each phase, the longest stretch the thread was busy without a break and the
// functions that stretch spent its time in, so a long block has a named cause.
import type { Page } from "playwright-core";

interface ProfileNode {
  readonly id: number;
  readonly callFrame: { readonly functionName: string; readonly url: string; readonly lineNumber: number; readonly columnNumber: number };
  readonly children?: ReadonlyArray<number>;
}
interface Profile {
  readonly nodes: ReadonlyArray<ProfileNode>;
  readonly samples: ReadonlyArray<number>;
  readonly timeDeltas: ReadonlyArray<number>;
}

export interface BusiestStretch {
  readonly phase: string;
  readonly stretchMs: number;
  /** The functions the stretch's samples were in, most first, and the calls that led to the busiest. */
  readonly selfTimes: ReadonlyArray<{ readonly what: string; readonly ms: number }>;
  readonly busiestStack: ReadonlyArray<string>;
}

const idle = new Set(["(idle)", "(program)"]);
const file = (url: string) => url.slice(url.lastIndexOf("/") + 1);
const name = (node: ProfileNode) => {
  const { functionName, url, lineNumber, columnNumber } = node.callFrame;
  return url ? `${functionName || "(anonymous)"} ${file(url)}:${lineNumber + 1}:${columnNumber + 1}` : functionName;
};

/** The longest run of samples off the idle and program nodes, and what it consisted of. */
export const busiestStretch = (phase: string, profile: Profile): BusiestStretch => {
  const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
  const parents = new Map<number, number>();
  for (const node of profile.nodes) for (const child of node.children ?? []) parents.set(child, node.id);
  let best = { from: 0, to: 0, ms: 0 };
  let from = 0;
  let ms = 0;
  for (let i = 0; i < profile.samples.length; i++) {
    const node = nodes.get(profile.samples[i]!)!;
    const delta = (profile.timeDeltas[i + 1] ?? 0) / 1000;
    if (idle.has(node.callFrame.functionName)) {
      from = i + 1;
      ms = 0;
      continue;
    }
    ms += delta;
    if (ms > best.ms) best = { from, to: i + 1, ms };
  }
  const self = new Map<number, number>();
  for (let i = best.from; i < best.to; i++) {
    const id = profile.samples[i]!;
    self.set(id, (self.get(id) ?? 0) + (profile.timeDeltas[i + 1] ?? 0) / 1000);
  }
  const byName = new Map<string, number>();
  for (const [id, time] of self) byName.set(name(nodes.get(id)!), (byName.get(name(nodes.get(id)!)) ?? 0) + time);
  const top = [...self.entries()].sort((a, b) => b[1] - a[1])[0];
  const stack: string[] = [];
  for (let id: number | undefined = top?.[0]; id !== undefined; id = parents.get(id)) stack.push(name(nodes.get(id)!));
  return {
    phase,
    stretchMs: best.ms,
    selfTimes: [...byName.entries()].sort((a, b) => b[1] - a[1]).slice(0, 8).map(([what, ms]) => ({ what, ms })),
    busiestStack: stack.slice(0, 14),
  };
};

/** Profiles the page phase by phase; the returned list fills as phases end. */
export const profilePhases = async (page: Page, samplingMicroseconds = 500): Promise<BusiestStretch[]> => {
  const session = await page.context().newCDPSession(page);
  await session.send("Profiler.enable");
  await session.send("Profiler.setSamplingInterval", { interval: samplingMicroseconds });
  const stretches: BusiestStretch[] = [];
  let current: string | undefined;
  await page.exposeFunction("benchPhase", async (phase: string | null) => {
    if (current !== undefined) {
      const { profile } = (await session.send("Profiler.stop")) as unknown as { profile: Profile };
      stretches.push(busiestStretch(current, profile));
    }
    current = phase ?? undefined;
    if (current !== undefined) await session.send("Profiler.start");
  });
  return stretches;
};

/** Prints each phase's longest busy stretch of the page's thread, by function. */
export const printStretches = (stretches: ReadonlyArray<BusiestStretch>) => {
  for (const stretch of stretches) {
    console.log(`  profile, ${stretch.phase}: longest busy stretch ${stretch.stretchMs.toFixed(0)} ms, by function:`);
    for (const { what, ms } of stretch.selfTimes) console.log(`    ${ms.toFixed(0)} ms ${what}`);
    console.log(`    the busiest, called from: ${stretch.busiestStack.join(" ← ")}`);
  }
};
