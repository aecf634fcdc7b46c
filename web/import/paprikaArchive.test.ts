import { gzipSync, strToU8, zipSync, type Zippable } from "fflate";
import { describe, expect, it } from "vitest";
import type { ImportWorkerEvent } from "./importTypes";
import { handleImportRequest } from "./paprikaArchive";
import { ingredientLines, mapPaprikaRecipe } from "./paprikaRecipe";

const recipeJson = (n: number, extra: Record<string, unknown> = {}) => ({
  uid: `uid-${n}`,
  name: `Recipe ${n}`,
  ingredients: "1 cup flour\n2 eggs",
  directions: "Mix.\nBake.",
  rating: 4,
  categories: ["Baking"],
  ...extra,
});
const gz = (value: unknown) => gzipSync(strToU8(JSON.stringify(value)));

const archive = (files: Zippable) => {
  const bytes = zipSync(files);
  return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
};

const run = (buffer: ArrayBuffer, fileName: string, provider = "paprika") => {
  const events: ImportWorkerEvent[] = [];
  handleImportRequest({ buffer, fileName, provider }, (event) => events.push(event));
  return events;
};

const shape = (events: ImportWorkerEvent[]) =>
  events.map((event) =>
    event.type === "progress"
      ? `p${event.progress.phase === "extracting" ? event.progress.extracted : "?"}`
      : event.type === "batch"
        ? `b${event.recipes.length}`
        : event.type === "complete"
          ? `c${event.totalRecipes}`
          : event.type === "skipped"
            ? `s:${event.entry}: ${event.reason}`
            : `e:${event.message}`,
  );

// Some cases build and read archives of 64 MB and more, slow on a loaded machine.
describe("import worker", { timeout: 120_000 }, () => {
  it("streams 60 recipes as batches of 25, 25 and 10, each batch before its entry's progress", () => {
    const files: Zippable = {};
    for (let i = 1; i <= 60; i++) files[`r${i}.paprikarecipe`] = gz(recipeJson(i));
    const events = run(archive(files), "Export.paprikarecipes");
    expect(shape(events).filter((s) => s.startsWith("b") || s.startsWith("c"))).toEqual(["b25", "b25", "b10", "c60"]);
    const s = shape(events);
    expect(s.indexOf("b25")).toBe(s.indexOf("p25") - 1);
    expect(events[0]).toEqual({ type: "progress", progress: { phase: "extracting", total: 60, extracted: 0 } });
    const recipes = events.flatMap((e) => (e.type === "batch" ? e.recipes : []));
    expect(recipes.map((r) => r.title)).toEqual(Array.from({ length: 60 }, (_, i) => `Recipe ${i + 1}`));
  });

  it("skips and names corrupt entries, ignores other names and capital suffixes inside, names folders in progress", () => {
    const events = run(
      archive({
        "a.paprikarecipe": gz(recipeJson(1)),
        "b.paprikarecipe": gz(recipeJson(2)),
        "c.paprikarecipe": strToU8("not gzip at all"),
        "notes.txt": strToU8("hello"),
        "SHOUT.PAPRIKARECIPE": gz(recipeJson(9)),
        "folder/d.paprikarecipe": gz(recipeJson(4)),
        "e.paprikarecipe": gz({ name: "no ingredients" }),
        "f.paprikarecipe": gzipSync(strToU8("{not json")),
        "g.paprikarecipe": gz(recipeJson(5)),
      }),
      "MY EXPORT.PAPRIKARECIPES",
    );
    const progress = events.flatMap((e) => (e.type === "progress" && e.progress.phase === "extracting" ? [e.progress] : []));
    expect(progress.map((p) => [p.total, p.extracted, p.currentFile])).toEqual([
      [7, 0, undefined],
      [7, 1, "a.paprikarecipe"],
      [7, 2, "b.paprikarecipe"],
      [7, 4, "folder/d.paprikarecipe"],
      [7, 7, "g.paprikarecipe"],
    ]);
    expect(events.flatMap((e) => (e.type === "skipped" ? [e.entry] : []))).toEqual([
      "c.paprikarecipe",
      "e.paprikarecipe",
      "f.paprikarecipe",
    ]);
    expect(events.at(-1)).toEqual({ type: "complete", totalRecipes: 4 });
  });

  // A 133-byte truncated gzip stream whose size trailer claims 296,544,086 bytes, as found in a real export.
  const lyingTrailer = (claimed = 296_544_086) => {
    const stream = gz(recipeJson(99, { directions: "x".repeat(400) })).slice(0, 129);
    const trailer = new DataView(new ArrayBuffer(4));
    trailer.setUint32(0, claimed, true);
    const bytes = new Uint8Array(133);
    bytes.set(stream);
    bytes.set(new Uint8Array(trailer.buffer), 129);
    return bytes;
  };

  const damaged = "the entry is damaged and cannot be unpacked";
  const tooLarge = "would unpack to more than 64 MB, too large to import safely";
  const cutShort = (keep: number) => gz(recipeJson(98, { directions: "y".repeat(2000) })).slice(0, keep);
  const flipped = () => {
    const bytes = gz(recipeJson(97, { directions: "z".repeat(2000) }));
    bytes[30]! ^= 0xff;
    return bytes;
  };
  // A whole stream whose trailer's checksum (offset from the end 8) or length (4) is one off.
  const wrongTrailer = (fromEnd: 8 | 4) => {
    const bytes = gz(recipeJson(96, { directions: "v".repeat(2000) }));
    const trailer = new DataView(bytes.buffer, bytes.byteOffset + bytes.length - fromEnd, 4);
    trailer.setUint32(0, trailer.getUint32(0, true) + 1, true);
    return bytes;
  };
  // A 64 MB stream of zeros with a few bytes more cut off its end: large for real, and damaged too.
  const largeAndCut = () => {
    const bytes = gzipSync(new Uint8Array(66 * 1024 * 1024), { level: 9 });
    return bytes.slice(0, bytes.length - 12);
  };

  // Each entry is named with why it was skipped: a stream cut short or corrupt is damaged,
  // whatever size its trailer claims; only one that really unpacks past the cap is too large.
  it.each([
    ["a truncated entry whose trailer claims 296 MB", () => lyingTrailer(), damaged],
    ["a truncated entry whose trailer claims just over 64 MB", () => lyingTrailer(64 * 1024 * 1024 + 1), damaged],
    ["an entry cut short in its compressed data", () => cutShort(60), damaged],
    ["an entry cut short in its trailer", () => cutShort(cutShort(100_000).length - 3), damaged],
    ["an entry with a corrupt byte", flipped, damaged],
    ["a whole entry whose trailer has a wrong checksum", () => wrongTrailer(8), damaged],
    ["a whole entry whose trailer has a wrong length", () => wrongTrailer(4), damaged],
    ["an entry that truly unpacks past 64 MB", () => gzipSync(new Uint8Array(66 * 1024 * 1024), { level: 9 }), tooLarge],
    ["an entry cut short after unpacking past 64 MB", largeAndCut, tooLarge],
  ])("skips %s, names why, and stores the others", (_, entry, reason) => {
    const events = run(
      archive({
        "a.paprikarecipe": gz(recipeJson(1)),
        "b.paprikarecipe": [entry(), { level: 0 }],
        "c.paprikarecipe": gz(recipeJson(3)),
      }),
      "x.paprikarecipes",
    );
    expect(shape(events)).toEqual(["p0", "p1", `s:b.paprikarecipe: ${reason}`, "p3", "b2", "c2"]);
  });

  it("names a single file cut short as damaged, and reads one just under the cap", () => {
    const cut = lyingTrailer().slice();
    expect(run(cut.buffer as ArrayBuffer, "one.paprikarecipe").at(-1)).toEqual({
      type: "error", message: `Failed to extract recipe: Error: ${damaged}`,
    });
    const whole = gz(recipeJson(5, { directions: "w".repeat(1000) }));
    expect(shape(run(whole.slice().buffer as ArrayBuffer, "one.paprikarecipe"))).toEqual(["p0", "b1", "p1", "c1"]);
  });

  it("reads a single file: progress 0, batch, progress 1, complete", () => {
    const bytes = gz(recipeJson(1));
    const events = run(bytes.buffer as ArrayBuffer, "one.paprikarecipe");
    expect(shape(events)).toEqual(["p0", "b1", "p1", "c1"]);
  });

  it.each([
    ["a single file that is not gzip", strToU8("plain"), "x.paprikarecipe", "paprika", /^Failed to extract recipe: Error: invalid gzip data$/],
    ["a single file without ingredients", gz({ name: "x" }), "x.paprikarecipe", "paprika", /^Failed to extract recipe: TypeError: /],
    ["an archive that is not a zip", strToU8("PK nonsense"), "x.paprikarecipes", "paprika", /./],
    ["another suffix", strToU8("x"), "Notes.TXT", "paprika", /^Unsupported file type: Notes\.TXT$/],
    ["another provider", strToU8("x"), "x.paprikarecipe", "other", /^Unsupported provider: other$/],
  ])("%s ends in one error and nothing else", (_, bytes, name, provider, message) => {
    const events = run(bytes.slice().buffer as ArrayBuffer, name, provider);
    const last = events.at(-1)!;
    expect(last.type).toBe("error");
    expect(last.type === "error" && last.message).toMatch(message);
    expect(events.filter((e) => e.type === "batch" || e.type === "complete")).toEqual([]);
  });

  it("an archive without recipes reports total 0 and completes with 0", () => {
    expect(shape(run(archive({ "readme.txt": strToU8("x") }), "x.paprikarecipes"))).toEqual(["p0", "c0"]);
  });

  it("skips an entry whose archive size passes the cap without unpacking it", () => {
    const zeros = new Uint8Array(66 * 1024 * 1024);
    const bomb = archive({ "big.paprikarecipe": [zeros, { level: 9 }], "ok.paprikarecipe": gz(recipeJson(1)) });
    expect(bomb.byteLength).toBeLessThan(1024 * 1024);
    expect(shape(run(bomb, "x.paprikarecipes"))).toEqual([
      "p0",
      "s:big.paprikarecipe: would unpack to more than 64 MB, too large to import safely",
      "p2",
      "b1",
      "c1",
    ]);
  });

  it("ends the import when the entries together claim more than the archive's budget", () => {
    const files: Zippable = {};
    for (let i = 0; i < 17; i++) files[`${i}.paprikarecipe`] = [lyingTrailer(63 * 1024 * 1024), { level: 0 }];
    const events = shape(run(archive(files), "x.paprikarecipes"));
    expect(events.filter((e) => e.startsWith("s:"))).toHaveLength(16);
    expect(events.at(-1)).toBe("e:This archive would unpack to more than 1,024 MB, too large to import safely.");
    expect(events.filter((e) => e.startsWith("b") || e.startsWith("c"))).toEqual([]);
  });

  it("refuses an archive with too many entries", () => {
    const files: Zippable = {};
    for (let i = 0; i <= 50_000; i++) files[`${i}`] = [new Uint8Array(0), { level: 0 }];
    expect(shape(run(archive(files), "x.paprikarecipes"))).toEqual([
      "e:This archive holds more than 50,000 entries, too many to import safely.",
    ]);
  });
});

describe("mapPaprikaRecipe", () => {
  it("maps the fields, doubling the rating and dropping empty ones", () => {
    expect(
      mapPaprikaRecipe({
        uid: "U1",
        name: "Soup",
        directions: "Boil.",
        rating: 4,
        source_url: "",
        prep_time: "10 min",
        ingredients: "water",
        categories: ["Soups", "Winter"],
        photo_data: "AAAA",
        servings: "4",
        ignored: true,
      }),
    ).toEqual({
      sourceId: "U1",
      title: "Soup",
      directions: "Boil.",
      rating: 8,
      prepTime: "10 min",
      ingredients: ["water"],
      categories: ["Soups", "Winter"],
      imageData: "AAAA",
      servings: "4",
    });
    expect(mapPaprikaRecipe({ ingredients: "" })).toMatchObject({ rating: 0, categories: [], ingredients: [] });
  });

  it.each([
    ["line feeds", "**For the dough**\n\n   \n  2 cups flour \n 1 egg"],
    ["Windows line endings", "**For the dough**\r\n\r\n   \r\n  2 cups flour \r\n 1 egg"],
  ])("ingredient lines with %s keep only the two ingredients, trimmed", (_, text) => {
    expect(ingredientLines(text)).toEqual(["2 cups flour", "1 egg"]);
  });
});
