/**
 * Sums up a Chromium performance trace recorded with the V8 sampling profiler:
 * for each thread that ran script (the page, its workers), how long its tasks
 * ran against the span of the trace, and the functions the samples fell in,
 * by their own time and with what they called.
 * With a thread's name, also its five longest tasks broken down.
 * Run: npx tsx bench/traceSummary.ts <trace.json> [functions per thread] [thread name]
 */
import { readFileSync } from "node:fs";

interface TraceEvent {
  readonly name: string;
  readonly ph: string;
  readonly pid: number;
  readonly tid: number;
  readonly ts: number;
  readonly dur?: number;
  readonly id?: string;
  readonly args?: { readonly name?: string; readonly data?: ProfileData };
}

/** A profile's start, or a chunk of its samples. */
interface ProfileData {
  readonly startTime?: number;
  readonly cpuProfile?: { readonly nodes?: ProfileNode[]; readonly samples?: number[] };
  readonly timeDeltas?: number[];
}

interface ProfileNode {
  readonly id: number;
  readonly parent?: number;
  readonly callFrame: { readonly functionName: string; readonly url: string; readonly lineNumber?: number };
}

export interface ThreadSummary {
  readonly name: string;
  /** Time in the thread's top-level tasks, ms. */
  readonly taskMs: number;
  readonly sampledMs: number;
  readonly self: ReadonlyArray<readonly [string, number]>;
  readonly total: ReadonlyArray<readonly [string, number]>;
}

const frameName = ({ functionName, url, lineNumber }: ProfileNode["callFrame"]) => {
  const file = url ? url.slice(url.lastIndexOf("/") + 1).replace(/-[\w-]{8}\.js$/, ".js") : "";
  return `${functionName || "(anonymous)"}${file ? ` ${file}:${(lineNumber ?? 0) + 1}` : ""}`;
};

export const summarizeTrace = (events: ReadonlyArray<TraceEvent>, top = 20) => {
  const key = (pid: number, tid: number) => `${pid}:${tid}`;
  const names = new Map<string, string>();
  const tasks = new Map<string, number>();
  let first = Infinity;
  let last = -Infinity;
  for (const event of events) {
    if (event.ph === "M" && event.name === "thread_name") names.set(key(event.pid, event.tid), String(event.args?.["name"]));
    if (event.ts > 0) {
      first = Math.min(first, event.ts);
      last = Math.max(last, event.ts + (event.dur ?? 0));
    }
    if (event.ph === "X" && (event.name === "ThreadControllerImpl::RunTask" || event.name === "RunTask") && event.dur)
      tasks.set(key(event.pid, event.tid), (tasks.get(key(event.pid, event.tid)) ?? 0) + event.dur / 1000);
  }
  // A profile's chunks name it by id; the thread is on its "Profile" event.
  const profileThread = new Map<string, string>();
  for (const event of events) if (event.name === "Profile") profileThread.set(`${event.pid}:${event.id}`, key(event.pid, event.tid));
  const nodes = new Map<string, Map<number, ProfileNode>>();
  const self = new Map<string, Map<string, number>>();
  const total = new Map<string, Map<string, number>>();
  const sampled = new Map<string, number>();
  for (const event of events) {
    if (event.name !== "ProfileChunk") continue;
    const profile = `${event.pid}:${event.id}`;
    const thread = profileThread.get(profile) ?? key(event.pid, event.tid);
    const data: ProfileData = event.args?.["data"] ?? {};
    let known = nodes.get(profile);
    if (!known) nodes.set(profile, (known = new Map()));
    for (const node of (data.cpuProfile?.nodes ?? []) as ProfileNode[]) known.set(node.id, node);
    const samples: number[] = data.cpuProfile?.samples ?? [];
    const deltas: number[] = data.timeDeltas ?? [];
    let selfOf = self.get(thread);
    if (!selfOf) self.set(thread, (selfOf = new Map()));
    let totalOf = total.get(thread);
    if (!totalOf) total.set(thread, (totalOf = new Map()));
    for (let i = 0; i < samples.length; i++) {
      // A sample stands for the time until the next one.
      const ms = Math.max(0, (deltas[i + 1] ?? deltas[i] ?? 0) / 1000);
      let node = known.get(samples[i]!);
      if (!node) continue;
      const leaf = frameName(node.callFrame);
      if (leaf.startsWith("(idle)")) continue;
      sampled.set(thread, (sampled.get(thread) ?? 0) + ms);
      selfOf.set(leaf, (selfOf.get(leaf) ?? 0) + ms);
      const seen = new Set<string>();
      while (node) {
        const name = frameName(node.callFrame);
        if (!seen.has(name)) {
          seen.add(name);
          totalOf.set(name, (totalOf.get(name) ?? 0) + ms);
        }
        node = node.parent === undefined ? undefined : known.get(node.parent);
      }
    }
  }
  const sorted = (map: Map<string, number> | undefined) =>
    [...(map ?? new Map<string, number>()).entries()].sort((a, b) => b[1] - a[1]).slice(0, top);
  const threads = [...new Set([...tasks.keys(), ...sampled.keys()])]
    .map(
      (thread): ThreadSummary => ({
        name: `${names.get(thread) ?? "?"} (${thread})`,
        taskMs: tasks.get(thread) ?? 0,
        sampledMs: sampled.get(thread) ?? 0,
        self: sorted(self.get(thread)),
        total: sorted(total.get(thread)),
      }),
    )
    .sort((a, b) => b.sampledMs + b.taskMs - (a.sampledMs + a.taskMs));
  return { spanMs: (last - first) / 1000, threads };
};

export interface TaskBreakdown {
  readonly thread: string;
  readonly startMs: number;
  readonly durMs: number;
  /** Trace events inside the task by name (nested ones counted again), ms. */
  readonly events: ReadonlyArray<readonly [string, number]>;
  /** Script samples inside the task by the function they fell in, ms. */
  readonly self: ReadonlyArray<readonly [string, number]>;
  readonly total: ReadonlyArray<readonly [string, number]>;
}

/** The longest top-level tasks of the threads whose name matches, each broken down. */
export const longestTasks = (events: ReadonlyArray<TraceEvent>, threadName: RegExp, count = 5, top = 12): TaskBreakdown[] => {
  const key = (pid: number, tid: number) => `${pid}:${tid}`;
  const names = new Map<string, string>();
  for (const event of events) if (event.ph === "M" && event.name === "thread_name") names.set(key(event.pid, event.tid), String(event.args?.["name"]));
  const wanted = (thread: string) => threadName.test(names.get(thread) ?? "");
  const isTask = (event: TraceEvent) => event.ph === "X" && (event.name === "ThreadControllerImpl::RunTask" || event.name === "RunTask");
  const tasks = events
    .filter((event) => isTask(event) && wanted(key(event.pid, event.tid)))
    .sort((a, b) => (b.dur ?? 0) - (a.dur ?? 0))
    // A task run inside another (a message's handler inside its mojo task) is part of it.
    .reduce<TraceEvent[]>((chosen, task) => {
      const inside = chosen.some((outer) => outer.tid === task.tid && outer.ts <= task.ts && task.ts + (task.dur ?? 0) <= outer.ts + (outer.dur ?? 0));
      return inside || chosen.length >= count ? chosen : [...chosen, task];
    }, []);
  // Every sample of the wanted threads with its time and its stack's node.
  const profiles = new Map<string, { thread: string; time: number; nodes: Map<number, ProfileNode> }>();
  const samples: Array<{ thread: string; time: number; ms: number; node: ProfileNode; nodes: Map<number, ProfileNode> }> = [];
  for (const event of events) {
    if (event.name === "Profile") {
      profiles.set(`${event.pid}:${event.id}`, { thread: key(event.pid, event.tid), time: event.args?.["data"]?.startTime ?? event.ts, nodes: new Map() });
      continue;
    }
    if (event.name !== "ProfileChunk") continue;
    const profile = profiles.get(`${event.pid}:${event.id}`);
    if (!profile || !wanted(profile.thread)) continue;
    const data: ProfileData = event.args?.["data"] ?? {};
    for (const node of (data.cpuProfile?.nodes ?? []) as ProfileNode[]) profile.nodes.set(node.id, node);
    const ids: number[] = data.cpuProfile?.samples ?? [];
    const deltas: number[] = data.timeDeltas ?? [];
    for (let i = 0; i < ids.length; i++) {
      profile.time += deltas[i] ?? 0;
      const node = profile.nodes.get(ids[i]!);
      if (node) samples.push({ thread: profile.thread, time: profile.time, ms: Math.max(0, (deltas[i + 1] ?? deltas[i] ?? 0) / 1000), node, nodes: profile.nodes });
    }
  }
  const sorted = (map: Map<string, number>) => [...map.entries()].sort((a, b) => b[1] - a[1]).slice(0, top);
  const first = events.reduce((least, event) => (event.ts > 0 && event.ts < least ? event.ts : least), Infinity);
  return tasks.map((task) => {
    const thread = key(task.pid, task.tid);
    const end = task.ts + (task.dur ?? 0);
    const inside = new Map<string, number>();
    for (const event of events)
      if (event !== task && event.ph === "X" && key(event.pid, event.tid) === thread && event.ts >= task.ts && event.ts < end && event.dur)
        inside.set(event.name, (inside.get(event.name) ?? 0) + event.dur / 1000);
    const self = new Map<string, number>();
    const total = new Map<string, number>();
    for (const sample of samples) {
      if (sample.thread !== thread || sample.time < task.ts || sample.time >= end) continue;
      const leaf = frameName(sample.node.callFrame);
      self.set(leaf, (self.get(leaf) ?? 0) + sample.ms);
      const seen = new Set<string>();
      for (let node: ProfileNode | undefined = sample.node; node; node = node.parent === undefined ? undefined : sample.nodes.get(node.parent)) {
        const name = frameName(node.callFrame);
        if (seen.has(name)) continue;
        seen.add(name);
        total.set(name, (total.get(name) ?? 0) + sample.ms);
      }
    }
    return {
      thread: `${names.get(thread)} (${thread})`,
      startMs: (task.ts - first) / 1000,
      durMs: (task.dur ?? 0) / 1000,
      events: sorted(inside),
      self: sorted(self),
      total: sorted(total),
    };
  });
};

export const printLongestTasks = (tasks: ReadonlyArray<TaskBreakdown>) => {
  for (const task of tasks) {
    console.log(`\n${task.thread}: task of ${task.durMs.toFixed(1)} ms at ${(task.startMs / 1000).toFixed(2)} s`);
    console.log(`  trace events inside: ${task.events.map(([name, ms]) => `${name} ${ms.toFixed(1)}`).join("; ")}`);
    console.log(`  samples, own time: ${task.self.map(([name, ms]) => `${name} ${ms.toFixed(1)}`).join("; ")}`);
    console.log(`  samples, with callees: ${task.total.map(([name, ms]) => `${name} ${ms.toFixed(1)}`).join("; ")}`);
  }
};

export const printTraceSummary = (summary: ReturnType<typeof summarizeTrace>, threadCount = 8) => {
  console.log(`trace span ${(summary.spanMs / 1000).toFixed(1)} s`);
  for (const thread of summary.threads.slice(0, threadCount)) {
    console.log(`\n${thread.name}: tasks ${(thread.taskMs / 1000).toFixed(2)} s, script samples (not idle) ${(thread.sampledMs / 1000).toFixed(2)} s`);
    if (thread.sampledMs === 0) continue;
    console.log("  own time:");
    for (const [name, ms] of thread.self) console.log(`    ${ms.toFixed(0).padStart(7)} ms  ${name}`);
    console.log("  with what it called:");
    for (const [name, ms] of thread.total) console.log(`    ${ms.toFixed(0).padStart(7)} ms  ${name}`);
  }
};

if (process.argv[1]?.endsWith("traceSummary.ts")) {
  const file = process.argv[2];
  if (!file) throw new Error("usage: traceSummary.ts <trace.json> [functions per thread] [thread name for its longest tasks]");
  const parsed = JSON.parse(readFileSync(file, "utf8")) as { traceEvents?: TraceEvent[] } | TraceEvent[];
  const events = Array.isArray(parsed) ? parsed : (parsed.traceEvents ?? []);
  printTraceSummary(summarizeTrace(events, Number(process.argv[3] ?? 20)), 8);
  if (process.argv[4]) printLongestTasks(longestTasks(events, new RegExp(process.argv[4])));
}
