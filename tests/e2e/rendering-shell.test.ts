// How the window paints: on a machine without a GPU the program turns WebKit's GL
// compositing off (in software GL it was most of the page's drawing time), and
// MORVEL_RENDERING=gpu keeps it. The web process shows which: compositing runs on
// threads of its own, and in software GL on Mesa's llvmpipe threads.
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { afterAll, beforeAll, expect, test } from "vitest";
import { PROBE, launch, renderingOf, scriptFile, startDisplay, until, type Display } from "./host/harness";
import { processTree } from "../../bench/processMemory";

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(async () => {
  await display?.stop();
});

const gpuDevice = () =>
  (existsSync("/dev/dri") && readdirSync("/dev/dri").some((name) => /^(renderD|card)/.test(name))) || existsSync("/dev/nvidiactl");

/** The names of the web process's threads. */
const webProcessThreads = (root: number): string[] =>
  processTree(root).flatMap((pid) => {
    try {
      if (!/WebKitWebProc/.test(readFileSync(`/proc/${pid}/comm`, "utf8"))) return [];
      return readdirSync(`/proc/${pid}/task`).map((task) => {
        try {
          return readFileSync(`/proc/${pid}/task/${task}/comm`, "utf8").trim();
        } catch {
          return "";
        }
      });
    } catch {
      return [];
    }
  });

/** Starts the program until its page ran, and gives its choice and the web process's threads. */
const started = async (env: Record<string, string>) => {
  // Two frames on, the page has drawn: by then compositing, where it is on, has its threads.
  const drawn = scriptFile(
    display,
    `requestAnimationFrame(() => requestAnimationFrame(() => __MORVEL__.invoke("plugin:event|emit", { event: "test://drawn", payload: null })));`,
  );
  const program = launch({ ...display, env: { ...display.env, ...env } }, PROBE, ["--script", drawn]);
  try {
    await program.waitForEvent("test://drawn", 120_000);
    const threads = await until(async () => {
      const names = webProcessThreads(program.child.pid!);
      return names.length > 0 && names;
    }, 60_000);
    return { rendering: renderingOf(program), threads, stderr: program.stderr() };
  } finally {
    await program.stop();
  }
};

test("the machine's own choice: the CPU without compositing where no GPU exists, the GPU's path kept where one does", async () => {
  const { rendering, threads } = await started({});
  if (!gpuDevice()) expect(rendering).toBe("cpu (no GPU device)");
  if (rendering?.startsWith("cpu")) {
    expect(threads.filter((name) => /Compositor|llvmpipe|SkiaGPU/.test(name))).toEqual([]);
  } else {
    expect(rendering).toMatch(/^gpu \(GPU driver /);
    expect(threads.some((name) => /Compositor/.test(name))).toBe(true);
  }
}, 240_000);

test("MORVEL_RENDERING chooses over the machine, and a value it does not know is said and left to the machine", async () => {
  const gpu = await started({ MORVEL_RENDERING: "gpu" });
  expect(gpu.rendering).toBe("gpu (MORVEL_RENDERING=gpu)");
  expect(gpu.threads.some((name) => /Compositor/.test(name))).toBe(true);

  const cpu = await started({ MORVEL_RENDERING: "cpu" });
  expect(cpu.rendering).toBe("cpu (MORVEL_RENDERING=cpu)");
  expect(cpu.threads.filter((name) => /Compositor|llvmpipe|SkiaGPU/.test(name))).toEqual([]);

  const unknown = await started({ MORVEL_RENDERING: "fast" });
  expect(unknown.stderr).toContain('MORVEL_RENDERING: unknown value "fast" (use gpu, cpu or auto)');
  expect(unknown.rendering).not.toContain("MORVEL_RENDERING");
}, 480_000);
