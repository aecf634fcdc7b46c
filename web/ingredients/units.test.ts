import { describe, expect, it } from "vitest";
import {
  formatQuantity, fractionFormatOrder, fractionGlyphs, gluedUnits, normalizeUnit, pluralizeUnit, toSiQuantity,
  unitAliases, unitDefinitions, unitPlurals,
} from "./index";

describe("unit tables", () => {
  it("hold exactly the listed entries", () => {
    expect(unitDefinitions.size).toBe(20 + 32);
    expect(unitAliases.size).toBe(151);
    expect(unitPlurals.size).toBe(39);
    expect(fractionGlyphs.size).toBe(15);
    expect(fractionFormatOrder).toHaveLength(15);
    expect(gluedUnits).toEqual(["g", "kg", "ml", "L", "oz", "lb", "cm"]);
  });

  it("convert every measured unit by its factor", () => {
    const rows = `tsp 4.929 ml volume|tbsp 14.787 ml volume|cup 236.588 ml volume|fl oz 29.574 ml volume|
      pint 473.176 ml volume|quart 946.353 ml volume|gallon 3785.41 ml volume|ml 1 ml volume|L 1000 ml volume|
      oz 28.3495 g weight|lb 453.592 g weight|g 1 g weight|kg 1000 g weight|pinch 1 count special|
      dash 1 count special|drop 1 count special|to-taste 0 count special|as-needed 0 count special|
      cm 1 count length|inch 2.54 count length`;
    for (const row of rows.split("|")) {
      const [category, siUnit, factor, ...unit] = row.trim().split(" ").reverse();
      expect(unitDefinitions.get(unit.reverse().join(" ")), row).toEqual({ factor: Number(factor), siUnit, category });
    }
  });

  it("map every spelling to a defined unit, and no spelling to to-taste or as-needed", () => {
    for (const [spelling, unit] of unitAliases) {
      expect(unitDefinitions.has(unit), spelling).toBe(true);
      expect(["to-taste", "as-needed"]).not.toContain(unit);
    }
    expect(unitDefinitions.has("l")).toBe(false);
  });

  it("give counted units factor 1 in the counted base, lengths the counted base too", () => {
    for (const unit of ["piece", "clove", "can", "tin", "handful", "pkg"]) {
      expect(unitDefinitions.get(unit)).toEqual({ factor: 1, siUnit: "count", category: "count" });
    }
    expect(unitDefinitions.get("inch")).toEqual({ factor: 2.54, siUnit: "count", category: "length" });
    expect(unitDefinitions.get("to-taste")).toEqual({ factor: 0, siUnit: "count", category: "special" });
  });

  it("read thirds and sixths as exact quotients but write them from rounded values", () => {
    expect(fractionGlyphs.get("⅓")).toBe(1 / 3);
    expect(fractionGlyphs.get("⅚")).toBe(5 / 6);
    expect(fractionFormatOrder[1]).toEqual([0.333, "⅓"]);
    expect(fractionGlyphs.has("⅐")).toBe(false);
  });
});

describe("normalizeUnit", () => {
  it.each([
    ["T", "tbsp"], ["t", "tsp"], ["TSP", "tsp"], ["Tbsp.", "tbsp"], ["fl. oz.", "fl oz"], ["mL", "ml"],
    ["Kg", "kg"], ["L", "L"], ["l", "l"], ["cups", "cup"], ["#", "lb"], ["gallons", "gallon"],
    ["  Cups ", "cup"], ["lbs...", "lb"], ["furlong.", "furlong"], ['"', "inch"], ["C", "cup"],
  ])("%j gives %j", (spelling, unit) => {
    expect(normalizeUnit(spelling)).toBe(unit);
  });
});

describe("toSiQuantity", () => {
  it("converts to the base of the unit", () => {
    expect(toSiQuantity(2, "cup")).toEqual({ quantitySI: 473.176, unitSI: "ml", category: "volume" });
    const inches = toSiQuantity(2, "inch");
    expect(inches.quantitySI).toBeCloseTo(5.08, 10);
    expect(inches).toMatchObject({ unitSI: "count", category: "length" });
    expect(toSiQuantity(3, "to-taste")).toEqual({ quantitySI: 0, unitSI: "count", category: "special" });
  });

  it("is empty without a quantity or for an unknown unit", () => {
    expect(toSiQuantity(1, "l")).toEqual({});
    expect(toSiQuantity(undefined, "cup")).toEqual({});
    expect(toSiQuantity(2, undefined)).toEqual({});
  });
});

describe("formatQuantity", () => {
  it.each([
    [2, "2"], [250, "250"], [2.5, "2½"], [0.5, "½"], [1 / 3, "⅓"], [0.333, "⅓"], [1.75, "1¾"], [0.19, "⅕"],
    [0.17, "⅙"], [1.39, "1⅖"], [0.64, "⅝"], [0.1, "0.1"], [1.99, "1.99"], [2.999, "3"], [953.592, "953⅗"],
    [12.5, "12½"], [2.0567, "2.06"], [6 + 1e-12, "6"], [1.005, "1.01"], [0, "0"],
    // The first close pair wins between neighbours.
    [0.185, "⅕"], [0.39, "⅖"], [0.61, "⅗"], [0.815, "⅘"],
  ])("%d is written %j", (value, text) => {
    expect(formatQuantity(value)).toBe(text);
  });

  it.each([
    // Exactly 0.02 away is not close enough; a hair closer is.
    [0.52, "0.52"], [0.48, "0.48"], [2.52, "2.52"], [0.519, "½"], [0.481, "½"], [1.27, "1.27"], [1.269, "1¼"],
  ])("at the 0.02 boundary %d is written %j", (value, text) => {
    expect(formatQuantity(value)).toBe(text);
  });
});

describe("pluralizeUnit", () => {
  it.each([
    ["cup", 2, "cups"], ["cup", 1, "cup"], ["cup", 0.5, "cup"], ["leaf", 1.5, "leaves"], ["box", 2, "boxes"],
    ["tbsp", 3, "tbsp"], ["l", 2, "l"], ["inch", 3, "inches"], ["pkg", 4, "pkg"],
  ] as const)("%j with %d gives %j", (unit, quantity, text) => {
    expect(pluralizeUnit(unit, quantity)).toBe(text);
  });
});
