/**
 * What the window's page thread runs, sampled by WebKit's own script profiler
 * through its remote inspector: the web view serves the inspector on a local
 * port when the program starts with `WEBKIT_INSPECTOR_HTTP_SERVER` set. The
 * samples are taken in rounds of `roundSeconds` and summed by function as each
 * round ends, so a long run holds only the sums; the file is written after
 * every round.
 */
import { writeFileSync } from "node:fs";
import WebSocket from "ws";

interface Frame {
  readonly name: string;
  readonly url: string;
  readonly line: number;
  readonly column: number;
}
interface Round {
  readonly endedAt: string;
  readonly samples: number;
  /** Samples with the function anywhere on the stack, by function; the page's own code only. */
  readonly inclusive: ReadonlyArray<readonly [fn: string, samples: number]>;
  /** Samples with the function at the top of the stack, builtins included. */
  readonly self: ReadonlyArray<readonly [fn: string, samples: number]>;
}

const frameName = ({ name, url, line, column }: Frame) =>
  url ? `${name || "(anonymous)"} ${url.slice(url.lastIndexOf("/") + 1)}:${line}:${column}` : name || "(native)";

const top = (counts: Map<string, number>, n: number) => [...counts].sort((a, b) => b[1] - a[1]).slice(0, n);

const sumRound = (stacks: ReadonlyArray<{ readonly stackFrames: ReadonlyArray<Frame> }>): Omit<Round, "endedAt"> => {
  const inclusive = new Map<string, number>();
  const self = new Map<string, number>();
  for (const { stackFrames } of stacks) {
    if (stackFrames[0]) self.set(frameName(stackFrames[0]), (self.get(frameName(stackFrames[0])) ?? 0) + 1);
    for (const name of new Set(stackFrames.filter((frame) => frame.url).map(frameName))) inclusive.set(name, (inclusive.get(name) ?? 0) + 1);
  }
  return { samples: stacks.length, inclusive: top(inclusive, 15), self: top(self, 10) };
};

/** The inspector's address for the program's environment. */
export const inspectorServer = (port: number) => `127.0.0.1:${port}`;

/**
 * Samples the page the inspector on `port` lists, once it lists one, until
 * `stop`, writing the rounds to `file` as JSON; `stop` gives them back.
 */
export const profileWindowPage = (port: number, file: string, roundSeconds = 30) => {
  const rounds: Round[] = [];
  let stopped = false;
  let socket: WebSocket | undefined;
  const ended = (async () => {
    let address: string | undefined;
    while (!address && !stopped) {
      const list = await fetch(`http://${inspectorServer(port)}/`).then((answer) => answer.text(), () => "");
      address = /socket\/\d+\/\d+\/WebPage/.exec(list)?.[0];
      if (!address) await new Promise((resolve) => setTimeout(resolve, 1000));
    }
    if (!address) return;
    socket = new WebSocket(`ws://${inspectorServer(port)}/${address}`);
    let id = 0;
    let target: string | undefined;
    const send = (method: string, params: object = {}) =>
      socket!.send(JSON.stringify({ id: ++id, method: "Target.sendMessageToTarget", params: { targetId: target, message: JSON.stringify({ id: ++id, method, params }) } }));
    const round = () => {
      send("ScriptProfiler.startTracking", { includeSamples: true });
      setTimeout(() => send("ScriptProfiler.stopTracking"), roundSeconds * 1000);
    };
    await new Promise<void>((resolve) => {
      socket!.on("message", (data) => {
        const message = JSON.parse(String(data));
        if (message.method === "Target.targetCreated" && !target) {
          target = message.params.targetInfo.targetId;
          round();
        } else if (message.method === "Target.dispatchMessageFromTarget") {
          const inner = JSON.parse(message.params.message);
          if (inner.method !== "ScriptProfiler.trackingComplete") return;
          rounds.push({ endedAt: new Date().toISOString(), ...sumRound(inner.params.samples?.stackTraces ?? []) });
          // Written as each round ends, so a long run can be read while it goes on.
          writeFileSync(file, JSON.stringify(rounds, null, 1));
          if (!stopped) round();
        }
      });
      socket!.on("close", () => resolve());
      socket!.on("error", () => resolve());
    });
  })();
  return {
    stop: async (): Promise<Round[]> => {
      stopped = true;
      socket?.close();
      await ended;
      writeFileSync(file, JSON.stringify(rounds, null, 1));
      return rounds;
    },
  };
};
