/** Choosing one file: the shell's open dialog inside the desktop window, the page's file input elsewhere. */
import { dialogExtensions, fileNameOfPath, imageTypeOfName } from "./pictureSize";
import { desktopBridge, isDesktopShell } from "../shell";
import { base64ToBytes } from "./base64Bytes";

export interface PickedFile {
  readonly name: string;
  readonly arrayBuffer: ArrayBuffer;
  readonly size: number;
  /** Media type; "" for a file chosen in the native dialog. */
  readonly type: string;
}

export interface PickFileOptions {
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
export const chooseWithFileInput = (accept: string): Promise<File | null> =>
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
