// Builds the application page with the project's own build settings and
// serves it on 127.0.0.1 the way a web server for its history routing must:
// any path that is no file gives index.html.
import fs from "node:fs";
import path from "node:path";
import { build, type Plugin } from "vite";
import { serveBuiltFolder, type ServedPage } from "./pageServer";
import { builtOnce, runKey } from "./runCache";

const ROOT = path.resolve(import.meta.dirname, "../..");

/**
 * A test page without an index.html of its own gets the application's, with
 * its `page.ts` (or `page.tsx`) in place of the application's entry, so every
 * test page starts from the same document the application ships.
 */
export const applicationDocument = (pageDir: string): Plugin | null => {
  const document = path.join(pageDir, "index.html");
  if (fs.existsSync(document)) return null;
  const entry = ["page.ts", "page.tsx"].find((name) => fs.existsSync(path.join(pageDir, name)));
  if (!entry) throw new Error(`${pageDir} has neither an index.html nor a page.ts`);
  const html = fs.readFileSync(path.join(ROOT, "web/index.html"), "utf8");
  if (!html.includes('src="/main.tsx"')) throw new Error("web/index.html no longer starts /main.tsx");
  return {
    name: "morvel-application-document",
    enforce: "pre",
    resolveId: (id) => (id === document ? document : null),
    load: (id) => (id === document ? html.replace('src="/main.tsx"', `src="./${entry}"`) : null),
  };
};

/**
 * Serves the application page, or a test page built like it (the page imports the
 * application's entry). With `movableClock` the page's harness can move the store
 * worker's clock on (see web/store/worker/MovableClock.ts).
 */
export async function serveAppPage(pageDir = path.join(ROOT, "web"), { movableClock = false } = {}): Promise<ServedPage> {
  const unminified = Boolean(process.env["MORVEL_PAGE_UNMINIFIED"]);
  const { folder, shared } = await builtOnce(`app-${runKey(pageDir)}${movableClock ? "-movable-clock" : ""}`, async (outDir) => {
    const document = applicationDocument(pageDir);
    await build({
      configFile: path.join(ROOT, "vite.config.ts"),
      root: pageDir,
      logLevel: "error",
      // The application's document names its icons; a test page serves the same ones.
      ...(document ? { plugins: [document], publicDir: path.join(ROOT, "web/public") } : {}),
      define: { __MORVEL_TEST_CLOCK__: String(movableClock) },
      // Names kept, for a profile that says which function a page's time went to.
      build: { outDir, emptyOutDir: true, rollupOptions: { input: path.join(pageDir, "index.html") }, ...(unminified ? { minify: false } : {}) },
    });
  });
  return serveBuiltFolder(folder, true, shared);
}
