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
    // a key counts only as whole words of the name, never inside a word
    ["pork sausage", "Meat"],
    ["italian sausage", "Meat"],
    ["champagne vinegar", "Oils and Dressings"],
    ["graham cracker crumbs", "Snacks"],
    ["boiling water", "Beverages"],
    ["butternut squash", "Produce"],
    ["hamburger buns", "Breads"],
    ["Oilseed", "Miscellaneous"],
    // still contained as whole words, before any rule, words of any alphabet
    ["frozen peas", "Produce"],
    ["egg noodles", "Dairy"],
    ["chicken stock", "Meat"],
    ["2 cups flour", "Baking Goods"],
    ["sun-dried tomatoes, chopped", "Canned and Jar Goods"],
    ["limé", "Miscellaneous"],
    ["fraîche crème fraîche", "Dairy"],
    // the key of most words wins, then the earlier key
    ["light coconut milk", "Canned and Jar Goods"],
    ["organic red wine vinegar", "Oils and Dressings"],
    ["smoked paprika flakes", "Spices and Seasonings"],
    ["milk chocolate", "Dairy"],
    ["chocolate milk", "Dairy"],
    // rules by priority when no key is contained
    ["frozen dinner", "Frozen Foods"],
    ["dog food", "Pet Products"],
    ["paper towels", "Cleaning Supplies"],
    ["light bulb", "Home and Garden"],
    ["rosé", "Beer, Wine and Spirits"],
    ["sparkling rosé", "Beer, Wine and Spirits"],
    // a rule's word ends only where a letter or digit of any alphabet does
    ["vin rosé sec", "Beer, Wine and Spirits"],
    ["rosée", "Miscellaneous"],
    ["gâteau frozen", "Frozen Foods"],
    ["ω frozen", "Frozen Foods"],
    ["frozençal", "Miscellaneous"],
    ["ωfrozen", "Miscellaneous"],
    ["frozen½", "Miscellaneous"],
    ["éfrozen dinner", "Miscellaneous"],
    // two rules of different priority match: the higher one decides
    ["frozen soup", "Frozen Foods"],
    ["granola bar", "Cereals"],
    // two rules of equal priority: the earlier in the list decides
    ["pie crust", "Baking Goods"],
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

describe("a food in another form", () => {
  // A choice stored before forms were told apart ('thyme') still files dried thyme; a choice
  // made for dried thyme files only dried thyme.
  const mappings = new Map([
    ["thyme", { id: "m1", normalizedName: "thyme", displayName: "Thyme", aisle: "Deli" }],
    ["ginger (ground)", { id: "m2", normalizedName: "ginger (ground)", displayName: "Ground ginger", aisle: "Bakery" }],
  ]);

  it.each([
    ["Dried thyme", "Deli"],
    ["Fresh thyme", "Deli"],
    ["Ground ginger", "Bakery"],
    ["Fresh ginger", "Produce"],
    // with no choice made, another form is found where that form is sold
    ["Dried minced onion", "Spices and Seasonings"],
    ["Dried parsley", "Spices and Seasonings"],
    ["Frozen peas", "Frozen Foods"],
    ["Dried cranberries", "Produce"],
    ["Onion", "Produce"],
  ])("%s goes to %s", (name, aisle) => {
    expect(aisleFromMappings(mappings, name)).toBe(aisle);
  });
});
