/**
 * An edit whose write was under way when WebKit's network process was killed
 * (the worker's connection to the host's database went with it) is stored once
 * the window has recovered, and the cook's page stays as it was. A write that
 * keeps failing is shown, sent again, and stored once it can be.
 */
import { afterEach, expect, test } from "vitest";
import { PROBE, findWindow, launch, pageSteps, scriptFile, startDisplay, until, xdotool, type Display } from "./host/harness";
import { hostPid, networkProcesses } from "./host-faults/processes";
import { newRecipeScript, recipeFailed, recipeReady, storedRecipe, typeInto } from "./host/newRecipe";

const cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.splice(0).reverse()) await step();
});

/**
 * Runs before the page's own scripts: the first database worker the page starts does
 * something to the file writes of the batch that carries `title`. "hold": the first
 * one waits behind a request that never comes back, until the network process goes,
 * after saying so through the probe's echo route (which the page passes on). "fail":
 * the first three fail as a lost connection makes them fail.
 */
const spoilTheWrite = (title: string, how: "hold" | "fail") => `(() => {
  const Real = window.Worker;
  const origin = location.origin;
  const blob = (text) => URL.createObjectURL(new Blob([text], { type: "text/javascript" }));
  const spoil = blob(\`
    let armed = false;
    let spoiled = 0;
    self.addEventListener("message", (event) => {
      const m = event.data;
      if (m && m.type === "mutate" && m.changes.some((c) => c.values && c.values.title === \${JSON.stringify(${JSON.stringify(title)})})) armed = true;
    });
    const open = XMLHttpRequest.prototype.open;
    const send = XMLHttpRequest.prototype.send;
    XMLHttpRequest.prototype.open = function (method, url, ...rest) {
      this.spoiledUrl = String(url);
      return open.call(this, method, url, ...rest);
    };
    XMLHttpRequest.prototype.send = function (body) {
      if (armed && this.spoiledUrl.includes("op=write")) {
        armed = false;
        spoiled += 1;
        if (${JSON.stringify(how)} === "fail" && spoiled <= 3) throw new DOMException("A network error occurred.", "NetworkError");
        if (${JSON.stringify(how)} === "hold" && spoiled === 1) {
          fetch("\${origin}/probe/echo/write-held", { method: "POST" }).catch(() => {});
          const never = new XMLHttpRequest();
          open.call(never, "POST", "\${origin}/probe/never/", false);
          try { send.call(never); } catch {}
        }
      }
      return send.call(this, body);
    };\`);
  let first = true;
  window.Worker = class extends Real {
    constructor(url, options) {
      // Only the first: one started in its place must be able to store the edit.
      const spoiled = first ? \`import "\${spoil}"; \` : "";
      first = false;
      super(blob(\`\${spoiled}import "\${new URL(url, location.href).href}";\`), options);
    }
  };
})();`;

/** Starts the program on a new recipe, its worker's writes of `title` spoiled; gives the program, the recipe's id and a step waiter. */
const startSpoiled = async (display: Display, title: string, how: "hold" | "fail", after = "") => {
  const program = launch(display, PROBE, [
    "--start-script", scriptFile(display, spoilTheWrite(title, how)),
    "--script", scriptFile(display, newRecipeScript("title", "", `
      await emit("store://loaded", Date.now());
      await __MORVEL__.listen("probe://route-called", (event) => emit("store://route-called", event.payload));
      ${after}`)),
  ]);
  cleanup.push(() => program.stop());
  const step = pageSteps(program, recipeFailed);
  const id = (await step(recipeReady, 180_000)) as string;
  const window = await findWindow(display);
  await xdotool(display, "windowactivate", "--sync", window);
  return { program, id, step };
};

test("an edit being stored when WebKit's network process is killed is there after the window recovers", async () => {
  const display = await startDisplay({ windowManager: true });
  cleanup.push(() => display.stop());
  const title = "Kept through the crash";
  const { program, id } = await startSpoiled(display, title, "hold");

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

test("a write that keeps failing is shown until it is stored, and then it is there", async () => {
  const display = await startDisplay({ windowManager: true });
  cleanup.push(() => display.stop());
  const title = "Stored in the end";
  const { program, id, step } = await startSpoiled(display, title, "fail", `
    const says = (text) => document.body.textContent.includes(text);
    wait(() => says("Morvel could not save your last change"), 600000)
      .then(() => emit("store://failing-shown", document.body.textContent.includes("Morvel keeps trying.")))
      .then(() => wait(() => says("Your last change is saved"), 600000))
      .then(() => emit("store://stored-shown", !says("Morvel could not save your last change")));`);

  await typeInto(display, title);
  expect(await step("store://failing-shown", 120_000)).toBe(true);
  expect(await step("store://stored-shown", 120_000)).toBe(true);
  await xdotool(display, "key", "ctrl+q");
  expect(await program.exit).toBe(0);
  expect(storedRecipe(display, id).title).toBe(title);
}, 300_000);
