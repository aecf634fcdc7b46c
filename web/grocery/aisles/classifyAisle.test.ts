import { describe, expect, it } from "vitest";
import { aisleDictionary } from "./aisleDictionary";
import { aisleRules } from "./aisleRules";
import { classifyAisle } from "./classifyAisle";
import { aisleFromMappings } from "./resolveAisle";

describe("classifyAisle", () => {
  it.each([
    ["", "Miscellaneous"],
    ["   ", "Miscellaneous"],
    [undefined, "Miscellaneous"],
    ["xyz", "Miscellaneous"],
    ["wholemeal spelt", "Miscellaneous"],
    // exact keys, case ignored
    ["Tomatoes", "Produce"],
    ["Bell Pepper", "Produce"],
    ["crème fraîche", "Dairy"],
    ["dried basil", "Spices and Seasonings"],
    // exact normalised keys: normalisation drops "fresh" and "canned"
    ["Fresh Basil", "Produce"],
    ["canned tuna", "Seafood"],
    // containment runs before rules, in dictionary order, substring not whole word
    ["pork sausage", "Produce"],
    ["italian sausage", "Produce"],
    ["champagne vinegar", "Meat"],
    ["frozen peas", "Produce"],
    ["egg noodles", "Dairy"],
    ["chicken stock", "Meat"],
    ["2 cups flour", "Baking Goods"],
    // rules by priority when no key is contained
    ["frozen dinner", "Frozen Foods"],
    ["dog food", "Pet Products"],
    ["paper towels", "Cleaning Supplies"],
    ["light bulb", "Home and Garden"],
    ["rosé", "Beer, Wine and Spirits"],
    ["sparkling rosé", "Beer, Wine and Spirits"],
  ])("%j is filed under %s", (name, aisle) => {
    expect(classifyAisle(name)).toBe(aisle);
  });

  it("holds every dictionary key and rule once", () => {
    expect(aisleDictionary).toHaveLength(466);
    expect(new Set(aisleDictionary.map(([key]) => key)).size).toBe(466);
    expect(aisleRules).toHaveLength(126);
  });
});

describe("the user's own aisles", () => {
  const mappings = new Map([["basil", { id: "m1", normalizedName: "basil", displayName: "Basil", aisle: "Spices and Seasonings" }]]);

  it.each([
    ["Fresh Basil", "Spices and Seasonings"],
    ["Basil", "Spices and Seasonings"],
    // mappings match whole normalised names only
    ["basil leaves", "Produce"],
    ["eggs", "Dairy"],
  ])("%s goes to %s", (name, aisle) => {
    expect(aisleFromMappings(mappings, name)).toBe(aisle);
  });
});
