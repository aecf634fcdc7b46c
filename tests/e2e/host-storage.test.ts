// What the page's origin offers the store: a secure context, Web Locks, the
// origin-private file system, local storage that survives a restart, and responses
// that are never cached and carry no content security policy.
import { afterAll, beforeAll, expect, test } from "vitest";
import { PROBE, findWindow, launch, scriptFile, sleep, startDisplay, xdotool, type Display } from "./host/harness";

let display: Display;
beforeAll(async () => {
  display = await startDisplay({ windowManager: true });
});
afterAll(async () => {
  await display?.stop();
});

const probe = `(async () => {
  const report = {};
  const outcome = async (f) => { try { return await f(); } catch (e) { return "error: " + e; } };
  report.previous = localStorage.getItem("morvel-probe");
  localStorage.setItem("morvel-probe", "kept");
  report.secure = isSecureContext;
  report.lock = await outcome(() => navigator.locks.request("probe", async () => "held"));
  report.opfs = await outcome(async () => {
    const dir = await navigator.storage.getDirectory();
    return (await dir.getFileHandle("probe.txt", { create: true })).kind;
  });
  const page = await fetch("/recipes/1");
  report.page = {
    type: page.headers.get("content-type"),
    cache: page.headers.get("cache-control"),
    csp: page.headers.get("content-security-policy"),
    isPage: (await page.text()).includes("<div id=\\"root\\">"),
  };
  __MORVEL__.invoke("plugin:event|emit", { event: "probe://storage", payload: report });
})();`;

test("the page's origin keeps its storage across restarts", async () => {
  const file = scriptFile(display, probe);
  for (const previous of [null, "kept"]) {
    const program = launch(display, PROBE, ["--script", file]);
    try {
      expect(await program.waitForEvent("probe://storage")).toEqual({
        previous,
        secure: true,
        lock: "held",
        opfs: "file",
        page: { type: "text/html; charset=utf-8", cache: "no-store", csp: null, isPage: true },
      });
      // Quit the way a user does, so the web view writes its storage out.
      const id = await findWindow(display);
      await xdotool(display, "windowactivate", "--sync", id);
      await xdotool(display, "key", "--clearmodifiers", "ctrl+q");
      expect(await Promise.race([program.exit, sleep(10_000).then(() => "still running")])).toBe(0);
    } finally {
      await program.stop();
    }
  }
});
