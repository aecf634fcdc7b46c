// The shell embeds its page when it is built, so a test page needs a probe
// program of its own: build the page, then the probe around it in a build
// folder shared by such pages (switching pages only re-embeds the files).
import { execFile } from "node:child_process";
import path from "node:path";
import { promisify } from "node:util";
import { build } from "vite";
import { applicationDocument } from "../appPageServer";
import { ROOT } from "./harness";

const run = promisify(execFile);
const buildDir = path.join(ROOT, "build/page-probe");

/**
 * Builds the page of `fixtureDir` and a probe that serves it; returns the
 * probe's path. A page that shows the application's screens is built with
 * the application's build settings (`withAppConfig`), so its styles are made.
 */
export async function buildProbeWithPage(fixtureDir: string, name: string, withAppConfig = false): Promise<string> {
  const pageDir = path.join(ROOT, "build", `${name}-page`);
  // An application test page without a document of its own gets the application's.
  const document = withAppConfig ? applicationDocument(fixtureDir) : null;
  await build({
    configFile: withAppConfig ? path.join(ROOT, "vite.config.ts") : false,
    root: fixtureDir,
    logLevel: "error",
    ...(document ? { plugins: [document], publicDir: path.join(ROOT, "web/public") } : {}),
    build: {
      outDir: pageDir,
      emptyOutDir: true,
      target: "es2022",
      // Function names kept, for a profile of the window's page (bench/README.md).
      ...(process.env["MORVEL_PAGE_UNMINIFIED"] ? { minify: false } : {}),
      ...(document ? { rollupOptions: { input: path.join(fixtureDir, "index.html") } } : {}),
    },
    worker: { format: "es" },
  });
  await run("cmake", ["-S", ROOT, "-B", buildDir, `-DMORVEL_PAGE_DIR=${pageDir}`]);
  await run("cmake", ["--build", buildDir, "--target", "morvel-probe", "-j2"], { maxBuffer: 64 * 1024 * 1024 });
  return path.join(buildDir, "tests/host/morvel-probe");
}
