/**
 * What the window's page runs between two moments a benchmark chooses: WebKit's
 * script profiler, through its remote inspector (served on a local port when the
 * program starts with `WEBKIT_INSPECTOR_HTTP_SERVER` set; see windowProfile.ts),
 * samples the page's thread from `begin` to `end`. The samples are summed by
 * function: with the function anywhere on the stack (the page's own code) and at
 * its top. Keep function names with `MORVEL_PAGE_UNMINIFIED=1`.
 */
import WebSocket from "ws";

interface Frame {
  readonly name: string;
  readonly url: string;
  readonly line: number;
}
interface Stack {
  readonly stackFrames: ReadonlyArray<Frame>;
}

export interface ScriptSamples {
  readonly samples: number;
  readonly inclusive: ReadonlyArray<readonly [fn: string, samples: number]>;
  readonly self: ReadonlyArray<readonly [fn: string, samples: number]>;
}

const frameName = ({ name, url, line }: Frame) => (url ? `${name || "(anonymous)"} ${url.slice(url.lastIndexOf("/") + 1)}:${line}` : name || "(native)");

const top = (counts: Map<string, number>, n: number) => [...counts].sort((a, b) => b[1] - a[1]).slice(0, n);

const sum = (stacks: ReadonlyArray<Stack>): ScriptSamples => {
  const inclusive = new Map<string, number>();
  const self = new Map<string, number>();
  for (const { stackFrames } of stacks) {
    if (stackFrames[0]) self.set(frameName(stackFrames[0]), (self.get(frameName(stackFrames[0])) ?? 0) + 1);
    for (const name of new Set(stackFrames.filter((frame) => frame.url).map(frameName))) inclusive.set(name, (inclusive.get(name) ?? 0) + 1);
  }
  return { samples: stacks.length, inclusive: top(inclusive, 25), self: top(self, 15) };
};

/** Connects to the page the inspector on `port` lists, once it lists one; then `begin` and `end` a sampling. */
export const sampleWindowScripts = (port: number) => {
  let socket: WebSocket | undefined;
  let target: string | undefined;
  let id = 0;
  let closed = false;
  let answer: ((stacks: ReadonlyArray<Stack>) => void) | undefined;
  const send = (method: string) =>
    socket?.send(JSON.stringify({ id: ++id, method: "Target.sendMessageToTarget", params: { targetId: target, message: JSON.stringify({ id: ++id, method, params: method === "ScriptProfiler.startTracking" ? { includeSamples: true } : {} }) } }));
  const connected = (async () => {
    let address: string | undefined;
    while (!address && !closed) {
      const list = await fetch(`http://127.0.0.1:${port}/`).then((response) => response.text(), () => "");
      address = /socket\/\d+\/\d+\/WebPage/.exec(list)?.[0];
      if (!address) await new Promise((resolve) => setTimeout(resolve, 50));
    }
    if (!address) return;
    socket = new WebSocket(`ws://127.0.0.1:${port}/${address}`);
    await new Promise<void>((resolve) => {
      socket!.on("message", (raw) => {
        const message = JSON.parse(String(raw));
        if (message.method === "Target.targetCreated" && !target) {
          target = message.params.targetInfo.targetId;
          resolve();
        } else if (message.method === "Target.dispatchMessageFromTarget") {
          const inner = JSON.parse(message.params.message);
          if (inner.method === "ScriptProfiler.trackingComplete") answer?.(inner.params.samples?.stackTraces ?? []);
        }
      });
      socket!.on("close", () => resolve());
      socket!.on("error", () => resolve());
    });
  })();
  return {
    /** Starts sampling, once connected. */
    begin: async () => {
      await connected;
      send("ScriptProfiler.startTracking");
    },
    /** Stops sampling and sums what was sampled since `begin`. */
    end: async (): Promise<ScriptSamples | undefined> => {
      if (!target) return undefined;
      const stacks = new Promise<ReadonlyArray<Stack>>((resolve) => {
        answer = resolve;
        setTimeout(() => resolve([]), 15_000);
      });
      send("ScriptProfiler.stopTracking");
      return sum(await stacks);
    },
    close: () => {
      closed = true;
      socket?.close();
    },
  };
};
