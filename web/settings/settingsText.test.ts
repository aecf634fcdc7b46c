import { describe, expect, it } from "vitest";
import { buildCategoryTree, type Category } from "../categories";
import { categoryRows, durationText, parentChoices, recompressionToast, relayUnreachableText, scannerErrorText } from "./settingsText";

describe("settings texts", () => {
  it.each([
    [{ total: 0, recompressed: 0, failed: 0 }, { kind: "info", text: "All images are already optimized for sync." }],
    [{ total: 1, recompressed: 1, failed: 0 }, { kind: "success", text: "Recompressed 1 image." }],
    [{ total: 5, recompressed: 3, failed: 2 }, { kind: "success", text: "Recompressed 3 images. 2 failed." }],
  ])("recompressing %j says %j", (result, toast) => {
    expect(recompressionToast(result)).toEqual(toast);
  });

  it.each([
    ["NotAllowedError: Permission denied", "Camera permission denied. Please allow camera access."],
    ["NotFoundError", "No camera found. Please use a device with a camera."],
    ["Requested device not found", "No camera found. Please use a device with a camera."],
    ["Error getting userMedia, error = OverconstrainedError: Invalid constraint", "No camera found. Please use a device with a camera."],
    ["Error getting userMedia, error = NotAllowedError: The request is not allowed", "Camera permission denied. Please allow camera access."],
    ["Camera streaming not supported by the browser.", "No camera found. Please use a device with a camera."],
    ["Error getting userMedia, error = NotReadableError: Could not start video source", "Error getting userMedia, error = NotReadableError: Could not start video source"],
    ["", "Failed to start camera"],
    ["Camera busy", "Camera busy"],
  ])("a camera failure %j reads %j", (message, text) => {
    expect(scannerErrorText(message)).toBe(text);
  });

  it.each([
    [0, "less than a minute"],
    [59_999, "less than a minute"],
    [60_000, "1 minute"],
    [2 * 60_000 + 59_999, "2 minutes"],
    [59 * 60_000, "59 minutes"],
    [60 * 60_000, "1 hour"],
    [47 * 3_600_000 + 59 * 60_000, "47 hours"],
    [48 * 3_600_000, "2 days"],
  ])("%i ms read as %j", (millis, text) => {
    expect(durationText(millis)).toBe(text);
  });

  it("says how long the relay has been out of reach and that the changes stay here", () => {
    expect(relayUnreachableText(3 * 60_000 + 5000)).toBe(
      "The relay cannot be reached, for 3 minutes now. Your changes are kept on this device and sync once it answers.",
    );
  });

  it("lists categories depth first and offers only two levels as parents", () => {
    const category = (id: string, name: string, parentId?: string): Category =>
      ({ id, name, ...(parentId ? { parentId } : {}) }) as Category;
    const tree = buildCategoryTree([
      category("a", "Desserts"), category("b", "Cakes", "a"), category("c", "Sponge", "b"), category("d", "Soups"),
    ]);
    expect(categoryRows(tree).map(({ node, depth }) => `${depth}:${node.name}`)).toEqual(["0:Desserts", "1:Cakes", "2:Sponge", "0:Soups"]);
    expect(parentChoices(tree).map(({ node }) => node.name)).toEqual(["Desserts", "Cakes", "Soups"]);
  });
});
