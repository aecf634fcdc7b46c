import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

const root = join(import.meta.dirname, "..", "..");

describe("parse-ingredients command", () => {
  it("prints one JSON parse per input line, blank lines included", () => {
    const output = execFileSync(
      join(root, "node_modules", ".bin", "tsx"),
      [join(root, "scripts", "parse-ingredients.ts")],
      { input: "2 cups flour, sifted\r\n\nSalt, to taste", encoding: "utf8" },
    );
    const parses = output.trimEnd().split("\n").map((line) => JSON.parse(line) as Record<string, unknown>);
    expect(parses).toEqual([
      expect.objectContaining({ quantity: 2, unit: "cup", name: "Flour", description: "sifted" }),
      { name: "", original: "" },
      expect.objectContaining({ unit: "to-taste", name: "Salt" }),
    ]);
  });
});
