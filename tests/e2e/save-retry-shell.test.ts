/**
 * An edit whose write was under way when WebKit's network process was killed
 * (the worker's connection to the host's database went with it) is stored once
 * the window has recovered, and the cook's page stays as it was.
 */
import { afterEach, expect, test } from "vitest";
import { PROBE, findWindow, launch, pageSteps, scriptFile, startDisplay, until, xdotool } from "./host/harness";
import { hostPid, networkProcesses } from "./host-faults/processes";
import { newRecipeScript, recipeFailed, recipeReady, storedRecipe, typeInto } from "./host/newRecipe";

const cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.splice(0).reverse()) await step();
});

/**
 * Runs before the page's own scripts: the first database worker the page starts holds
 * the file write of the batch that carries `title` behind a request that never comes
 * back, until the network process goes, after saying so through the probe's echo route
 * (which the page passes on).
 */
const holdTheWrite = (title: string) => `(() => {
  const Real = window.Worker;
  const origin = location.origin;
  const blob = (text) => URL.createObjectURL(new Blob([text], { type: "text/javascript" }));
  const hold = blob(\`
    let armed = false;
    self.addEventListener("message", (event) => {
      const m = event.data;
      if (m && m.type === "mutate" && m.changes.some((c) => c.values && c.values.title === \${JSON.stringify(${JSON.stringify(title)})})) armed = true;
    });
    const open = XMLHttpRequest.prototype.open;
    const send = XMLHttpRequest.prototype.send;
    XMLHttpRequest.prototype.open = function (method, url, ...rest) {
      this.heldUrl = String(url);
      return open.call(this, method, url, ...rest);
    };
    XMLHttpRequest.prototype.send = function (body) {
      if (armed && this.heldUrl.includes("op=write")) {
        armed = false;
        fetch("\${origin}/probe/echo/write-held", { method: "POST" }).catch(() => {});
        const never = new XMLHttpRequest();
        open.call(never, "POST", "\${origin}/probe/never/", false);
        try { send.call(never); } catch {}
      }
      return send.call(this, body);
    };\`);
  let first = true;
  window.Worker = class extends Real {
    constructor(url, options) {
      // Only the first: one started in its place must be able to store the edit.
      const held = first ? \`import "\${hold}"; \` : "";
      first = false;
      super(blob(\`\${held}import "\${new URL(url, location.href).href}";\`), options);
    }
  };
})();`;

test("an edit being stored when WebKit's network process is killed is there after the window recovers", async () => {
  const display = await startDisplay({ windowManager: true });
  cleanup.push(() => display.stop());
  const title = "Kept through the crash";
  const program = launch(display, PROBE, [
    "--start-script", scriptFile(display, holdTheWrite(title)),
    "--script", scriptFile(display, newRecipeScript("title", "", `
      await emit("store://loaded", Date.now());
      await __MORVEL__.listen("probe://route-called", (event) => emit("store://route-called", event.payload));`)),
  ]);
  cleanup.push(() => program.stop());
  const step = pageSteps(program, recipeFailed);
  const id = (await step(recipeReady, 180_000)) as string;
  const window = await findWindow(display);
  await xdotool(display, "windowactivate", "--sync", window);

  await typeInto(display, title);
  await until(async () => program.events.find((e) => e.name === "store://route-called" && e.payload === "/probe/echo/write-held"), 60_000);
  const network = await until(async () => networkProcesses(await hostPid(program, PROBE))[0], 30_000);
  process.kill(network, "SIGKILL");

  await until(async () => program.stderr().includes("WebKit's network process ended"), 60_000);
  await xdotool(display, "key", "ctrl+q");
  expect(await program.exit).toBe(0);
  expect(storedRecipe(display, id).title).toBe(title);
  // The page the cook typed into was never replaced.
  expect(program.events.filter((e) => e.name === "store://loaded")).toHaveLength(1);
  expect(program.stderr()).not.toContain("showing the error page");
}, 300_000);
