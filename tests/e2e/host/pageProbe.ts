// The shell embeds its page when it is built, so a test page needs a probe that serves
// it: the test probe reads the built page from a folder at start (--page-dir); a
// benchmark, which times the start, gets a probe with the page built in, made in a
// build folder shared by such pages (switching pages only re-embeds the files).
import { execFile } from "node:child_process";
import { chmodSync, writeFileSync } from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import { build } from "vite";
import { applicationDocument } from "../appPageServer";
import { builtOnce, runKey } from "../runCache";
import { PROBE, ROOT } from "./harness";

const run = promisify(execFile);
const buildDir = path.join(ROOT, "build/page-probe");

const buildPage = async (fixtureDir: string, outDir: string, withAppConfig: boolean, movableClock = false) => {
  // An application test page without a document of its own gets the application's.
  const document = withAppConfig ? applicationDocument(fixtureDir) : null;
  await build({
    configFile: withAppConfig ? path.join(ROOT, "vite.config.ts") : false,
    root: fixtureDir,
    logLevel: "error",
    ...(document ? { plugins: [document], publicDir: path.join(ROOT, "web/public") } : {}),
    ...(movableClock ? { define: { __MORVEL_TEST_CLOCK__: "true" } } : {}),
    build: {
      outDir,
      emptyOutDir: true,
      target: "es2022",
      // Function names kept, for a profile of the window's page (bench/README.md).
      ...(process.env["MORVEL_PAGE_UNMINIFIED"] ? { minify: false } : {}),
      ...(document ? { rollupOptions: { input: path.join(fixtureDir, "index.html") } } : {}),
    },
    worker: { format: "es" },
  });
};

/**
 * Builds the page of `fixtureDir` and gives the path of a program that serves it. A page
 * that shows the application's screens is built with the application's build settings
 * (`withAppConfig`), so its styles are made. `embedded` builds the page into a probe of
 * its own, as the shipped program has it, for benchmarks of the start; otherwise the
 * page is built once per test run and the program is the test probe reading it. With
 * `movableClock` the page's harness can move the store worker's clock on (see
 * web/store/worker/movableClock.ts).
 */
export async function buildProbeWithPage(
  fixtureDir: string,
  name: string,
  withAppConfig = false,
  embedded = false,
  { movableClock = false } = {},
): Promise<string> {
  if (embedded) {
    const pageDir = path.join(ROOT, "build", `${name}-page`);
    await buildPage(fixtureDir, pageDir, withAppConfig);
    await run("cmake", ["-S", ROOT, "-B", buildDir, `-DMORVEL_PAGE_DIR=${pageDir}`]);
    await run("cmake", ["--build", buildDir, "--target", "morvel-probe", "-j2"], { maxBuffer: 64 * 1024 * 1024 });
    return path.join(buildDir, "tests/host/morvel-probe");
  }
  const { folder } = await builtOnce(`probe-${runKey(fixtureDir)}${withAppConfig ? "-app" : ""}${movableClock ? "-movable-clock" : ""}`, async (folder) => {
    const page = path.join(folder, "page");
    await buildPage(fixtureDir, page, withAppConfig, movableClock);
    // `exec` keeps the process the caller started, so signals and the exit status are the probe's.
    const program = path.join(folder, "morvel-probe");
    writeFileSync(program, `#!/bin/sh\nexec '${PROBE}' --page-dir '${page}' "$@"\n`);
    chmodSync(program, 0o755);
  });
  return path.join(folder, "morvel-probe");
}
