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

describe("takeDroppedFiles", () => {
  it.each<[string, unknown, string[]]>([
    ["the drop's files", ["/home/cook/Export.paprikarecipes"], ["/home/cook/Export.paprikarecipes"]],
    ["a drop of no file", [], []],
    ["an answer that is no list", "/tmp/x", []],
    ["a list with other things in it", ["/tmp/a", 3, null], ["/tmp/a"]],
  ])("asks the window for the drop where it landed: %s", async (_, answer, paths) => {
    const invoke = withBridge({ "plugin:dialog|take_drop": () => answer });
    const { takeDroppedFiles } = await import("./pickFile");
    expect(await takeDroppedFiles({ x: 612.5, y: 480 })).toEqual(paths);
    expect(invoke).toHaveBeenCalledWith("plugin:dialog|take_drop", { x: 612.5, y: 480 });
  });
});
