import type { SiUnit, UnitCategory, UnitDefinition } from "./types";

const COUNTED_UNITS = [
  "piece", "slice", "clove", "head", "bulb", "bunch", "sprig", "stalk", "rib", "leaf", "knob",
  "wedge", "strip", "fillet", "breast", "thigh", "leg", "round", "can", "jar", "bottle", "pkg",
  "box", "bag", "stick", "bar", "cube", "sheet", "ear", "rack", "tin", "handful",
] as const;

function definition(factor: number, siUnit: SiUnit, category: UnitCategory): UnitDefinition {
  return Object.freeze({ factor, siUnit, category });
}

/** Canonical unit name (matched exactly, case included) to its base conversion. */
export const unitDefinitions: ReadonlyMap<string, UnitDefinition> = new Map<string, UnitDefinition>([
  ["tsp", definition(4.929, "ml", "volume")],
  ["tbsp", definition(14.787, "ml", "volume")],
  ["cup", definition(236.588, "ml", "volume")],
  ["fl oz", definition(29.574, "ml", "volume")],
  ["pint", definition(473.176, "ml", "volume")],
  ["quart", definition(946.353, "ml", "volume")],
  ["gallon", definition(3785.41, "ml", "volume")],
  ["ml", definition(1, "ml", "volume")],
  ["L", definition(1000, "ml", "volume")],
  ["oz", definition(28.3495, "g", "weight")],
  ["lb", definition(453.592, "g", "weight")],
  ["g", definition(1, "g", "weight")],
  ["kg", definition(1000, "g", "weight")],
  ["pinch", definition(1, "count", "special")],
  ["dash", definition(1, "count", "special")],
  ["drop", definition(1, "count", "special")],
  ["to-taste", definition(0, "count", "special")],
  ["as-needed", definition(0, "count", "special")],
  // Lengths share the counted base so that '1 inch ginger' and '2 ginger' add up.
  ["cm", definition(1, "count", "length")],
  ["inch", definition(2.54, "count", "length")],
  ...COUNTED_UNITS.map((unit) => [unit, definition(1, "count", "count")] as const),
]);

const SPELLINGS: ReadonlyArray<readonly [unit: string, spellings: readonly string[]]> = [
  ["tsp", ["teaspoon", "teaspoons", "tsp", "tsps", "t", "ts", "tsp."]],
  ["tbsp", ["tablespoon", "tablespoons", "tbsp", "tbsps", "tb", "tbs", "tbl", "T", "Tbsp", "tbsp."]],
  ["cup", ["cup", "cups", "c", "C", "Cup"]],
  ["fl oz", ["fluid ounce", "fluid ounces", "fl oz", "fl. oz", "fl. oz."]],
  ["pint", ["pint", "pints", "pt"]],
  ["quart", ["quart", "quarts", "qt"]],
  ["gallon", ["gallon", "gallons", "gal"]],
  ["ml", ["milliliter", "milliliters", "millilitre", "millilitres", "ml", "mL"]],
  ["L", ["liter", "liters", "litre", "litres", "L"]],
  ["oz", ["ounce", "ounces", "oz", "oz."]],
  ["lb", ["pound", "pounds", "lb", "lbs", "lb.", "lbs.", "#"]],
  ["g", ["gram", "grams", "g", "gm", "gr"]],
  ["kg", ["kilogram", "kilograms", "kg", "Kg", "kilo", "kilos"]],
  ["piece", ["piece", "pieces", "pc", "pcs"]],
  ["pkg", ["package", "packages", "pkg", "pack", "packs"]],
  ["leaf", ["leaf", "leaves"]],
  ["bunch", ["bunch", "bunches"]],
  ["box", ["box", "boxes"]],
  ["pinch", ["pinch", "pinches"]],
  ["dash", ["dash", "dashes"]],
  ...[
    "slice", "clove", "head", "sprig", "stalk", "rib", "drop", "ear", "rack", "bulb", "knob",
    "wedge", "strip", "fillet", "breast", "thigh", "leg", "round", "handful", "can", "tin", "jar",
    "bottle", "bag", "stick", "bar", "cube", "sheet",
  ].map((unit) => [unit, [unit, `${unit}s`]] as const),
  ["cm", ["cm", "centimeter", "centimeters"]],
  ["inch", ["inch", "inches", "in", '"']],
];

/** Every spelling that names a unit, matched character for character. */
export const unitAliases: ReadonlyMap<string, string> = new Map(
  SPELLINGS.flatMap(([unit, spellings]) => spellings.map((spelling) => [spelling, unit] as const)),
);

/** Units that may touch their number ('200g'), in the order they are tried. */
export const gluedUnits: readonly string[] = Object.freeze(["g", "kg", "ml", "L", "oz", "lb", "cm"]);

/** The vulgar-fraction characters that are read, with their exact values. */
export const fractionGlyphs: ReadonlyMap<string, number> = new Map([
  ["½", 1 / 2], ["⅓", 1 / 3], ["⅔", 2 / 3], ["¼", 1 / 4], ["¾", 3 / 4],
  ["⅕", 1 / 5], ["⅖", 2 / 5], ["⅗", 3 / 5], ["⅘", 4 / 5], ["⅙", 1 / 6],
  ["⅚", 5 / 6], ["⅛", 1 / 8], ["⅜", 3 / 8], ["⅝", 5 / 8], ["⅞", 7 / 8],
]);

/** The fractions tried when a quantity is written; the first close one wins. */
export const fractionFormatOrder: ReadonlyArray<readonly [value: number, glyph: string]> = Object.freeze([
  [0.5, "½"], [0.333, "⅓"], [0.667, "⅔"], [0.25, "¼"], [0.75, "¾"],
  [0.2, "⅕"], [0.4, "⅖"], [0.6, "⅗"], [0.8, "⅘"], [0.167, "⅙"],
  [0.833, "⅚"], [0.125, "⅛"], [0.375, "⅜"], [0.625, "⅝"], [0.875, "⅞"],
] as const);

/** Plurals used when a quantity above 1 is written; units not listed never change. */
export const unitPlurals: ReadonlyMap<string, string> = new Map([
  ...[
    "clove", "slice", "piece", "head", "bulb", "sprig", "stalk", "rib", "knob", "wedge", "strip",
    "fillet", "breast", "thigh", "leg", "round", "can", "jar", "bottle", "bag", "stick", "bar",
    "cube", "sheet", "ear", "rack", "tin", "handful", "drop", "cup", "pint", "quart", "gallon",
  ].map((unit) => [unit, `${unit}s`] as const),
  ...["bunch", "box", "pinch", "dash", "inch"].map((unit) => [unit, `${unit}es`] as const),
  ["leaf", "leaves"],
]);
