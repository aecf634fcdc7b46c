// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { droppedFilePath, pickFile, pickImageFile } from "./pickFile";

const withBridge = (answers: Record<string, (args: unknown) => unknown>) => {
  const invoke = vi.fn(async (command: string, args?: unknown) => {
    const answer = answers[command];
    if (!answer) throw new Error(`unexpected ${command}`);
    return answer(args);
  });
  (window as unknown as { __MORVEL__: unknown }).__MORVEL__ = { invoke, listen: vi.fn(), unlisten: vi.fn() };
  return invoke;
};

afterEach(() => {
  delete (window as unknown as { __MORVEL__?: unknown }).__MORVEL__;
  vi.restoreAllMocks();
});

describe("pickFile in the desktop shell", () => {
  it("opens the native dialog with the title and one filter, and reads the chosen file", async () => {
    const invoke = withBridge({
      "plugin:dialog|open": () => "/home/cook/Export.paprikarecipes",
      "plugin:fs|read_file": () => btoa("\x01\x02\x03"),
    });
    const picked = await pickFile({ accept: [".paprikarecipes", ".paprikarecipe"], title: "Import Recipes" });
    expect(invoke).toHaveBeenCalledWith("plugin:dialog|open", {
      options: { title: "Import Recipes", multiple: false, filters: [{ name: "Supported Files", extensions: ["paprikarecipes", "paprikarecipe"] }] },
    });
    expect(invoke).toHaveBeenCalledWith("plugin:fs|read_file", { path: "/home/cook/Export.paprikarecipes" });
    expect(picked?.name).toBe("Export.paprikarecipes");
    expect(picked?.size).toBe(3);
    expect(picked?.type).toBe("");
    expect([...new Uint8Array(picked!.arrayBuffer)]).toEqual([1, 2, 3]);
  });

  it("gives a dialog without filters for media types only, and nothing when cancelled, without a file input", async () => {
    const invoke = withBridge({ "plugin:dialog|open": () => null });
    const click = vi.spyOn(HTMLInputElement.prototype, "click");
    expect(await pickFile({ accept: ["image/*"] })).toBeNull();
    expect(invoke).toHaveBeenCalledWith("plugin:dialog|open", { options: { title: "Select a file", multiple: false } });
    expect(click).not.toHaveBeenCalled();
  });

  it("falls back to the file input with a warning when the dialog fails", async () => {
    withBridge({ "plugin:dialog|open": () => Promise.reject(new Error("no panel")) });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const click = vi.spyOn(HTMLInputElement.prototype, "click").mockImplementation(function (this: HTMLInputElement) {
      this.dispatchEvent(new Event("cancel"));
    });
    expect(await pickFile({ accept: [".paprikarecipe"] })).toBeNull();
    expect(warn).toHaveBeenCalled();
    expect(click).toHaveBeenCalledTimes(1);
    expect(document.querySelector('input[type="file"]')).toBeNull();
  });

  it("names the picture's media type by its extension", async () => {
    const invoke = withBridge({ "plugin:dialog|open": () => "/tmp/Photo.PNG", "plugin:fs|read_file": () => btoa("x") });
    const picked = await pickImageFile();
    expect(invoke).toHaveBeenCalledWith("plugin:dialog|open", {
      options: { title: "Select an image", multiple: false, filters: [{ name: "Images", extensions: ["png", "jpg", "jpeg", "gif", "webp", "bmp", "heic"] }] },
    });
    expect(picked).toMatchObject({ name: "Photo.PNG", type: "image/png", size: 1 });
  });
});

describe("droppedFilePath", () => {
  it.each([
    ["a file manager's drop", "file:///home/cook/Exports/All%20Recipes.paprikarecipes\r\n", "/home/cook/Exports/All Recipes.paprikarecipes"],
    ["the first file of several", "# dragged\r\nfile:///tmp/a.paprikarecipe\r\nfile:///tmp/b.paprikarecipe", "/tmp/a.paprikarecipe"],
    ["a file of this machine by name", "file://localhost/tmp/soup.paprikarecipe", "/tmp/soup.paprikarecipe"],
    ["letters beyond ASCII", "file:///tmp/cr%C3%A8me%20br%C3%BBl%C3%A9e.paprikarecipe", "/tmp/crème brûlée.paprikarecipe"],
    ["a web address before a file", "https://example.org/x\nfile:///tmp/x.paprikarecipes", "/tmp/x.paprikarecipes"],
    ["only a web address", "https://example.org/recipes.paprikarecipes", undefined],
    ["a file on another machine", "file://server/share/x.paprikarecipes", undefined],
    ["a folder", "file:///home/cook/Exports/", undefined],
    ["nothing", "", undefined],
    ["text that is no address", "just some words", undefined],
  ])("%s", (_, list, path) => expect(droppedFilePath(list)).toBe(path));
});

describe("filesDroppedOnWindow", () => {
  type Step = { word: { paths: string[]; x: number; y: number } } | { drop: { x: number; y: number } };
  // The window's word and the page's drop event come in either order; a word of a drop
  // that never reached the page (elsewhere) is not taken by the next drop.
  it.each<[string, Step[], Array<string[] | "waiting">]>([
    ["word first", [{ word: { paths: ["/a"], x: 10, y: 20 } }, { drop: { x: 10, y: 20 } }], [["/a"]]],
    ["drop first", [{ drop: { x: 10, y: 20 } }, { word: { paths: ["/a"], x: 10, y: 20 } }], [["/a"]]],
    ["rounded apart", [{ word: { paths: ["/a"], x: 10.5, y: 19 } }, { drop: { x: 12, y: 20 } }], [["/a"]]],
    ["no file", [{ drop: { x: 5, y: 5 } }, { word: { paths: [], x: 5, y: 5 } }], [[]]],
    [
      "a word for elsewhere",
      [{ word: { paths: ["/old"], x: 300, y: 300 } }, { drop: { x: 10, y: 20 } }, { word: { paths: ["/new"], x: 10, y: 20 } }],
      [["/new"]],
    ],
    [
      "a word of no file the page turned down itself",
      [{ word: { paths: [], x: 10, y: 20 } }, { drop: { x: 10, y: 20 } }, { word: { paths: ["/a"], x: 10, y: 20 } }],
      [["/a"]],
    ],
    ["no word yet", [{ drop: { x: 10, y: 20 } }], ["waiting"]],
  ])("%s", async (_, steps, expected) => {
    vi.resetModules();
    let heard: (message: { payload: unknown }) => void = () => {};
    (window as unknown as { __MORVEL__: unknown }).__MORVEL__ = {
      invoke: vi.fn(),
      listen: vi.fn(async (_event: string, handler: typeof heard) => {
        heard = handler;
        return 1;
      }),
      unlisten: vi.fn(),
    };
    const { filesDroppedOnWindow, hearDroppedFiles } = await import("./pickFile");
    hearDroppedFiles();
    await Promise.resolve();
    const results: Array<string[] | "waiting"> = [];
    for (const step of steps) {
      if ("word" in step) heard({ payload: step.word });
      else {
        const index = results.push("waiting") - 1;
        void filesDroppedOnWindow(step.drop).then((paths) => void (results[index] = [...paths]));
      }
    }
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(results).toEqual(expected);
  });
});
