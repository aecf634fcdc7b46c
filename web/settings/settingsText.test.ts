import { describe, expect, it } from "vitest";
import { buildCategoryTree, type Category } from "../categories";
import { categoryRows, parentChoices, recompressionToast, scannerErrorText } from "./settingsText";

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
