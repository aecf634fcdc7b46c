/** Choosing one file: the shell's open dialog inside the desktop window, the page's file input elsewhere. */
import { dialogExtensions, fileNameOfPath, imageTypeOfName } from "./pictureSize";
import { base64ToBytes, desktopBridge, isDesktopShell } from "../shell";

export interface PickedFile {
  readonly name: string;
  readonly arrayBuffer: ArrayBuffer;
  readonly size: number;
  /** Media type; "" for a file chosen in the native dialog. */
  readonly type: string;
}

interface PickFileOptions {
  /** Extensions such as ".paprikarecipes", or media types. */
  readonly accept?: ReadonlyArray<string>;
  readonly title?: string;
}

interface DialogFilter {
  readonly name: string;
  readonly extensions: ReadonlyArray<string>;
}

type NativePick = { readonly picked: PickedFile | null } | { readonly failed: unknown };

const pickNative = async (title: string, filters: ReadonlyArray<DialogFilter>): Promise<NativePick> => {
  const bridge = desktopBridge();
  if (!bridge) return { failed: new Error("no desktop shell") };
  try {
    const path = await bridge.invoke("plugin:dialog|open", {
      options: { title, multiple: false, ...(filters.length > 0 ? { filters } : {}) },
    });
    if (typeof path !== "string") return { picked: null };
    const bytes = base64ToBytes((await bridge.invoke("plugin:fs|read_file", { path })) as string);
    return { picked: { name: fileNameOfPath(path), arrayBuffer: bytes.buffer, size: bytes.byteLength, type: "" } };
  } catch (error) {
    return { failed: error };
  }
};

/** The first file chosen in a hidden file input, or null when none is chosen. */
const chooseWithFileInput = (accept: string): Promise<File | null> =>
  new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    input.style.display = "none";
    const finish = (file: File | null) => {
      input.remove();
      resolve(file);
    };
    input.addEventListener("change", () => finish(input.files?.[0] ?? null), { once: true });
    input.addEventListener("cancel", () => finish(null), { once: true });
    document.body.appendChild(input);
    input.click();
  });

const fromBrowserFile = async (file: File, type = file.type): Promise<PickedFile> => ({
  name: file.name,
  arrayBuffer: await file.arrayBuffer(),
  size: file.size,
  type,
});

export const pickFile = async ({ accept = [], title = "Select a file" }: PickFileOptions = {}): Promise<PickedFile | null> => {
  if (isDesktopShell()) {
    const extensions = dialogExtensions(accept);
    const result = await pickNative(title, extensions.length > 0 ? [{ name: "Supported Files", extensions }] : []);
    if ("picked" in result) return result.picked;
    console.warn("Native file dialog failed, using the file input instead:", result.failed);
  }
  const file = await chooseWithFileInput(accept.join(","));
  return file ? fromBrowserFile(file) : null;
};

/**
 * The local path of the first file address in a drop's address list (text/uri-list:
 * one address a line, "#" lines are comments), or nothing.
 */
export const droppedFilePath = (uriList: string): string | undefined => {
  for (const line of uriList.split(/\r?\n/)) {
    const text = line.trim();
    if (!text || text.startsWith("#")) continue;
    try {
      const address = new URL(text);
      if (address.protocol !== "file:" || (address.host !== "" && address.host !== "localhost")) continue;
      const path = decodeURIComponent(address.pathname);
      if (path.length > 1 && !path.endsWith("/")) return path;
    } catch {
      // Not an address: try the next line.
    }
  }
  return undefined;
};

/** Where a drop landed, in the page's CSS pixels (a drop event's clientX and clientY). */
export interface DropPoint {
  readonly x: number;
  readonly y: number;
}

/**
 * The desktop window hides a dropped file's address from the page and lends it the
 * file only when a drop zone takes the drop: called from the zone's drop event, with
 * where the drop landed, this gives the paths of the files that drop carried (none
 * when it carried no file) and makes them readable.
 */
export const takeDroppedFiles = async (at: DropPoint): Promise<ReadonlyArray<string>> => {
  const bridge = desktopBridge();
  if (!bridge) return [];
  const paths = await bridge.invoke("plugin:dialog|take_drop", { x: at.x, y: at.y });
  return Array.isArray(paths) ? paths.filter((path): path is string => typeof path === "string") : [];
};

/** The whole of a dropped file that a drop zone took (see takeDroppedFiles). */
export const readDroppedFile = async (path: string): Promise<PickedFile> => {
  const bridge = desktopBridge();
  if (!bridge) throw new Error("no desktop shell");
  const bytes = base64ToBytes((await bridge.invoke("plugin:fs|read_file", { path })) as string);
  return { name: fileNameOfPath(path), arrayBuffer: bytes.buffer as ArrayBuffer, size: bytes.byteLength, type: "" };
};

const imageExtensions = ["png", "jpg", "jpeg", "gif", "webp", "bmp", "heic"];

export const pickImageFile = async (): Promise<PickedFile | null> => {
  if (isDesktopShell()) {
    const result = await pickNative("Select an image", [{ name: "Images", extensions: imageExtensions }]);
    if ("picked" in result) {
      const picked = result.picked;
      if (!picked) return null;
      const name = picked.name || "image";
      return { ...picked, name, type: imageTypeOfName(name) };
    }
    console.warn("Native image dialog failed, using the file input instead:", result.failed);
  }
  const file = await chooseWithFileInput("image/*");
  return file ? fromBrowserFile(file, imageTypeOfName(file.name || "image")) : null;
};
