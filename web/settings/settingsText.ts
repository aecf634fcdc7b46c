/** What the settings screen says and offers, worked out apart from drawing it. */
import type { CategoryNode } from "../categories";

interface ToastText {
  readonly kind: "info" | "success";
  readonly text: string;
}

export const recompressionToast = ({ total, recompressed, failed }: { total: number; recompressed: number; failed: number }): ToastText => {
  if (total === 0) return { kind: "info", text: "All images are already optimized for sync." };
  const done = `Recompressed ${recompressed} image${recompressed === 1 ? "" : "s"}.`;
  return { kind: "success", text: failed > 0 ? `${done} ${failed} failed.` : done };
};

export const compressingText = (done: number, total: number) => `Compressing ${done}/${total}...`;

/** The camera's failure as the cook should read it. */
export const scannerErrorText = (message: string | undefined): string => {
  const text = message || "Failed to start camera";
  if (["Permission", "NotAllowedError", "SecurityError"].some((word) => text.includes(word))) {
    return "Camera permission denied. Please allow camera access.";
  }
  // A web view without any camera answers the rear-camera wish as a constraint
  // nothing meets, or has no camera streaming at all.
  const noCamera = ["NotFound", "Requested device not found", "OverconstrainedError", "Camera streaming not supported"];
  if (noCamera.some((word) => text.includes(word))) return "No camera found. Please use a device with a camera.";
  return text;
};

/** A camera that was granted but sends no picture. */
export const noPictureText = "The camera shows no picture. Please check it and try again.";
/** Frames come, but none held a code for a while. */
export const noCodeYetText = "No sync code found yet. Hold the code steady and well lit, inside the square.";

const unit = (count: number, name: string) => `${count} ${name}${count === 1 ? "" : "s"}`;

/** How long, in the largest whole unit: "3 minutes", "1 hour", "2 days". */
export const durationText = (millis: number): string => {
  const minutes = Math.floor(Math.max(0, millis) / 60_000);
  if (minutes < 1) return "less than a minute";
  if (minutes < 60) return unit(minutes, "minute");
  const hours = Math.floor(minutes / 60);
  return hours < 48 ? unit(hours, "hour") : unit(Math.floor(hours / 24), "day");
};

/** Local changes wait for a relay that has been out of reach for `millis`. */
export const relayUnreachableText = (millis: number): string =>
  `The relay cannot be reached, for ${durationText(millis)} now. Your changes are kept on this device and sync once it answers.`;

interface CategoryRowView {
  readonly node: CategoryNode;
  readonly depth: number;
}

/** Every category under its parent, depth first. */
export const categoryRows = (tree: ReadonlyArray<CategoryNode>, depth = 0): CategoryRowView[] =>
  tree.flatMap((node) => [{ node, depth }, ...categoryRows(node.children, depth + 1)]);

/** Roots and their direct children: a category three levels deep cannot be a parent. */
export const parentChoices = (tree: ReadonlyArray<CategoryNode>): CategoryRowView[] =>
  tree.flatMap((node) => [{ node, depth: 0 }, ...node.children.map((child) => ({ node: child, depth: 1 }))]);
