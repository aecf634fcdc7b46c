/**
 * Lines pasted into a new recipe in the real window, with the real pointer,
 * keys and clipboard: after two tags, one click on "Tap to add ingredients..."
 * opens the editor and Ctrl+V puts the copied lines in it; Escape leaves the
 * editor for the list, and Ctrl+V there opens it again with the lines added.
 * A screenshot (1200x800) goes to MORVEL_SCREENSHOTS when that is set.
 */
import { afterAll, beforeAll, expect, test } from "vitest";
import { PROBE, findWindow, geometry, launch, pagePrelude, pageSteps, scriptFile, shot, sleep, startDisplay, xdotool, type Display } from "./host/harness";

const lines = ["2 eggs", "1 slice sourdough", "butter"];

let display: Display;
beforeAll(async () => {
  display = await startDisplay({ windowManager: true });
});
afterAll(async () => {
  await display?.stop();
});

const script = `${pagePrelude}
  const sheet = () => document.querySelector('[data-slot="sheet-content"]');
  const paragraphs = () => [...(sheet()?.querySelectorAll(".ingredients-editor p") ?? [])].map((p) => p.textContent);
  const editing = () => document.activeElement?.closest(".ingredients-editor") != null;
  const centre = (element) => { const r = element.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; };
  // Where an element is once it has stood still for half a second (the sheet slides in).
  const settled = async (select) => {
    let last = "", since = Date.now();
    for (;;) {
      const at = centre(await find(select, 120000));
      if (at.x + "," + at.y !== last) (last = at.x + "," + at.y), (since = Date.now());
      else if (Date.now() - since >= 500) return at;
      await pause(50);
    }
  };
  const type = (input, text) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  (async () => {
    // The lines to paste, copied by the real keys from a field of their own.
    await find(() => byText("button", "Add Recipe"));
    const holder = document.createElement("textarea");
    holder.value = ${JSON.stringify(lines.join("\n"))};
    document.body.append(holder);
    holder.focus();
    holder.select();
    const copied = new Promise((resolve) => document.addEventListener("copy", resolve, { once: true }));
    await emit("lines://copy", null);
    await copied;
    await pause(200);
    holder.remove();

    // A new recipe with two tags, the tag field left open and empty.
    byText("button", "Add Recipe").click();
    await find(() => document.querySelector('textarea[aria-label="Recipe Title"]')?.value === "New Recipe");
    (await find(() => byText('[data-slot="sheet-content"] button', "Source & Tags"))).click();
    (await find(() => byText('[data-slot="sheet-content"] button', "Add"))).click();
    for (const tag of ["Breakfast", "Quick"]) {
      const input = await find(() => document.querySelector('input[aria-label="New tag"]'));
      type(input, tag);
      input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
      await find(() => document.querySelector('[aria-label="Remove tag ' + tag + '"]'));
    }
    const placeholder = () => byText('[data-slot="sheet-content"] span', "Tap to add ingredients...");
    (await find(placeholder)).scrollIntoView({ block: "center" });
    await emit("lines://aim", await settled(placeholder));

    await find(editing, 60000);
    await emit("lines://editing", null);
    await find(() => paragraphs().join("|") === ${JSON.stringify(lines.join("|"))}, 60000);
    await emit("lines://pasted", paragraphs());

    await find(() => !editing() && document.activeElement?.getAttribute("role") === "button" && sheet()?.querySelectorAll("li").length === ${lines.length}, 60000);
    await emit("lines://rest", [...sheet().querySelectorAll("li")].map((li) => li.textContent));

    await find(() => editing() && paragraphs().length === ${lines.length * 2}, 60000);
    await pause(1000);
    await emit("lines://again", { paragraphs: paragraphs(), errors });
  })().catch((error) => emit("lines://failed", String(error)));
`;

test("lines pasted after adding tags reach the editor, and a paste on the list opens it", async () => {
  const program = launch(display, PROBE, ["--script", scriptFile(display, script)]);
  try {
    const step = pageSteps(program, "lines://failed");
    await step("lines://copy", 180_000);
    const window = await findWindow(display);
    await xdotool(display, "windowactivate", "--sync", window);
    await xdotool(display, "key", "ctrl+c");

    const aim = (await step("lines://aim", 120_000)) as { x: number; y: number };
    const g = await geometry(display, window);
    const frame = (g.width - 1200) / 2;
    await xdotool(display, "mousemove", String(Math.round(g.x + frame + aim.x)), String(Math.round(g.y + frame + aim.y)));
    await sleep(200);
    await xdotool(display, "click", "1");
    await step("lines://editing", 60_000);
    await xdotool(display, "key", "ctrl+v");
    expect(await step("lines://pasted", 60_000)).toEqual(lines);

    await xdotool(display, "key", "Escape");
    expect(await step("lines://rest", 60_000)).toEqual(lines.map((line) => `•${line}`));
    await xdotool(display, "key", "ctrl+v");
    expect(await step("lines://again", 60_000)).toEqual({ paragraphs: [...lines, ...lines], errors: [] });

    await shot(display, window, "lines-pasted-window.png", { pointer: [[1100, 700], [1150, 750]], settle: 1000 });
  } finally {
    await program.stop();
  }
});
