/**
 * A title over its limit in the real window: it stays in the field with what
 * the limit is said under it, and quitting at once with Ctrl+Q keeps the last
 * title that fitted. A screenshot of the message (1200x800) goes to
 * MORVEL_SCREENSHOTS when that is set.
 */
import { afterEach, expect, test } from "vitest";
import { PROBE, findWindow, launch, pageSteps, scriptFile, shot, startDisplay, xdotool, type Display, type Running } from "./host/harness";
import { pageHelpers } from "./host/pageHelpers";
import { screenshotsWanted } from "./screenshots";

const cleanup: Array<() => Promise<void>> = [];
afterEach(async () => {
  for (const step of cleanup.splice(0).reverse()) await step();
});

const helpers = `${pageHelpers("limits://failed")}
  const typeTitle = (text) => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(titleField(), text);
    titleField().dispatchEvent(new Event("input", { bubbles: true }));
  };
`;

const overLimit = "Quince tart with ".padEnd(1001, "and more ");

const typeScript = `${helpers} run(async () => {
  (await wait(() => byText("button", "Add Recipe"))).click();
  await wait(() => titleField()?.value === "New Recipe");
  const id = new URLSearchParams(location.hash.split("?")[1]).get("recipeId");
  typeTitle("Quince tart");
  typeTitle(${JSON.stringify(overLimit)});
  const problem = await wait(() => document.getElementById(titleField().getAttribute("aria-describedby")));
  titleField().scrollTop = 0;
  // Once the sheet has slid in, for the screenshot.
  if (${screenshotsWanted()}) await sleep(1000);
  await emit("limits://shown", { id, invalid: titleField().getAttribute("aria-invalid"), said: problem.textContent });
});`;

const readBackScript = (id: string) => `${helpers} run(async () => {
  await wait(() => document.querySelector('[data-slot="page-layout"]'));
  location.hash = "#/recipes?recipeId=${id}";
  await emit("limits://read", (await wait(() => titleField()?.value && titleField())).value);
});`;

const start = (display: Display, script: string): Running => {
  const running = launch(display, PROBE, ["--script", scriptFile(display, script)]);
  cleanup.push(() => running.stop());
  return running;
};

test("a title over its limit says so in the window, and the last one that fitted is kept", async () => {
  const display = await startDisplay({ windowManager: true });
  cleanup.push(() => display.stop());
  const first = start(display, typeScript);
  const shown = (await pageSteps(first, "limits://failed")("limits://shown", 180_000)) as { id: string; invalid: string; said: string };
  expect(shown).toEqual({
    id: shown.id,
    invalid: "true",
    said: "A title can be at most 1,000 characters long; this one has 1,001. It is not saved until it is shorter.",
  });
  const window = await findWindow(display);
  await shot(display, window, "field-limit-title-window.png", { before: 3000, pointer: [[1100, 700], [900, 600], [1000, 650]], settle: 1000 });
  await xdotool(display, "windowactivate", "--sync", window);
  await xdotool(display, "key", "ctrl+q");
  expect(await first.exit).toBe(0);

  const second = start(display, readBackScript(shown.id));
  expect(await pageSteps(second, "limits://failed")("limits://read", 180_000)).toBe("Quince tart");
});
