import { describe, expect, it } from "vitest";
import { parseIngredientLine, type ParsedIngredient } from "./index";
import { parseQuantity } from "./parseQuantity";

type Expected = Partial<ParsedIngredient>;

// The worked examples; fields not named are checked by the field-set table below.
const workedExamples: ReadonlyArray<readonly [string, Expected]> = [
  ["", { name: "", original: "" }],
  ["For the sauce:", { name: "For the sauce:" }],
  ["Sauce", { name: "Sauce" }],
  ["Salt and pepper, to taste", { unit: "to-taste", unitCategory: "special", name: "Salt and pepper" }],
  ["Oil for frying", { unit: "to-taste", name: "Oil for frying" }],
  ["a pinch of salt, crushed", { unit: "pinch", name: "Salt", description: "crushed" }],
  ["A small handful of basil, torn", { unit: "handful", name: "Basil", description: "torn" }],
  ["Parsley a handful, chopped", { unit: "handful", name: "Parsley", description: "chopped" }],
  ["2 garlic cloves, crushed", { quantity: 2, unit: "clove", unitCategory: "count", name: "Garlic", description: "crushed" }],
  ["2 large cloves garlic, minced", { quantity: 2, unit: "clove", name: "Garlic", description: "minced" }],
  ["2 thick slices bread, toasted", { quantity: 2, unit: "slice", name: "Bread", description: "thick, toasted" }],
  ["4 slices of bacon", { quantity: 4, unit: "slice", name: "Bacon" }],
  ["Flour 200 g, sifted", { quantity: 200, unit: "g", quantitySI: 200, unitSI: "g", unitCategory: "weight", name: "Flour" }],
  ["Milk 1,5 L", { quantity: 1.5, unit: "L", quantitySI: 1500, unitSI: "ml", name: "Milk" }],
  ["Lemon ½", { quantity: 0.5, name: "Lemon" }],
  // a name keeps no comma at its end
  ["Eggs, 2", { quantity: 2, name: "Eggs" }],
  ["Butter 50g", { quantity: 50, unit: "g", name: "Butter" }],
  ["Flour 2 cups", { name: "Flour 2 cups" }],
  ["1 (14 oz) can diced tomatoes", { quantity: 1, unit: "can", unitCategory: "count", name: "Diced tomatoes" }],
  ["2 cans (400g) chickpeas, drained", { quantity: 2, unit: "can", name: "Chickpeas", description: "drained" }],
  ["1 (400 grams) bag rice", { quantity: 1, unit: "bag", quantitySI: 1, unitSI: "count", name: "Rice", notes: "400 grams" }],
  ["1 cup flour (sifted)", { quantity: 1, unit: "cup", quantitySI: 236.588, name: "Flour", notes: "sifted" }],
  ["Salt _optional_", { name: "Salt", notes: "optional" }],
  ["200g/7oz plain flour", { quantity: 200, unit: "g", name: "Plain flour" }],
  ["1 cup milk / 240 ml water", { quantity: 1, unit: "cup", name: "Milk", alternatives: ["240 ml water"] }],
  ["2 tbsp butter or margarine", { quantity: 2, unit: "tbsp", quantitySI: 29.574, name: "Butter", alternatives: ["margarine"] }],
  ["2 cups milk or cream", { quantity: 2, unit: "cup", name: "Milk or cream" }],
  ["1 tsp sweet or hot paprika", { quantity: 1, unit: "tsp", name: "Sweet or hot paprika" }],
  ["2 cups water or more", { quantity: 2, unit: "cup", name: "Water or more" }],
  ["1 & 1/2 cups sugar", { quantity: 1.5, unit: "cup", quantitySI: 354.882 }],
  ["1-1/2 cups sugar", { quantity: 1.5, unit: "cup", quantitySI: 354.882 }],
  ["1½ cups flour", { quantity: 1.5, unit: "cup", quantitySI: 354.882 }],
  ["1 1/2 cups flour", { quantity: 1.5, unit: "cup", quantitySI: 354.882 }],
  ["2-3 cups stock", { quantity: 3, unit: "cup" }],
  ["3/4 cup oil", { quantity: 0.75, unit: "cup", quantitySI: 177.441, name: "Oil" }],
  ["1 T sugar", { quantity: 1, unit: "tbsp", quantitySI: 14.787 }],
  ["1 t salt", { quantity: 1, unit: "tsp" }],
  ["1 lb. ground beef", { quantity: 1, unit: "lb", quantitySI: 453.592, name: "Ground beef" }],
  ["2 fl oz cream", { quantity: 2, unit: "fl oz", quantitySI: 59.148, name: "Cream" }],
  ["250ml milk", { quantity: 250, unit: "ml", name: "Milk" }],
  ["3 large eggs, beaten", { quantity: 3, name: "Large eggs", description: "beaten" }],
  ["2 cups flour, plus 2 tbsp", { quantity: 2, unit: "cup", name: "Flour", description: "plus 2 tbsp" }],
  ["Juice of 1 lemon", { name: "Juice of 1 lemon" }],
  ["100 g", { quantity: 100, unit: "g", quantitySI: 100, name: "" }],
  ["Flour,", { name: "Flour" }],
  ["1 & 1/0 cup sugar", { quantity: 1, name: "& 1/0 cup sugar" }],
  ["Milk 1 l", { quantity: 1, unit: "l", name: "Milk" }],
  ["2 cloves of garlic", { quantity: 2, unit: "clove", quantitySI: 2, unitSI: "count", name: "Garlic" }],
  ["3 Cloves Garlic", { quantity: 3, unit: "clove", quantitySI: 3, name: "Garlic" }],
  ["2 pinches salt", { quantity: 2, unit: "pinch", unitCategory: "special" }],
  ["1 can tomatoes", { quantity: 1, unit: "can", quantitySI: 1, unitSI: "count", name: "Tomatoes" }],
  ["Salt to taste", { unit: "to-taste", name: "Salt" }],
];

describe("parseIngredientLine: worked examples", () => {
  it.each(workedExamples)("%j", (line, expected) => {
    const parsed = parseIngredientLine(line);
    expect(parsed).toMatchObject(expected);
    expect(parsed.original).toBe(line.trim());
  });
});

// One line per case with the exact fields that case sets.
const fieldsByCase: ReadonlyArray<readonly [string, string, string]> = [
  ["empty line", "   ", "name original"],
  ["section header", "Special  equipment ::", "name original"],
  ["to taste", "Olive oil, for drizzling", "unit unitCategory name original"],
  ["pinch", "Pinch of nutmeg", "unit unitCategory name original"],
  ["pinch with description", "a pinch of salt, crushed", "unit unitCategory name description original"],
  ["handful", "handful of spinach", "unit unitCategory name original"],
  ["handful after the name", "Mint a handful", "unit unitCategory name original"],
  ["garlic", "3 garlic cloves", "quantity unit unitCategory name original"],
  ["garlic with empty description", "3 garlic cloves,", "quantity unit unitCategory name description original"],
  ["slices", "4 slices of bacon", "quantity unit unitCategory name original"],
  ["quantity after the name", "Flour 200 g, sifted", "quantity quantitySI unit unitSI unitCategory name original"],
  ["quantity after the name without unit", "Eggs 2", "quantity name original"],
  ["fraction after the name", "Lemon ½", "quantity name original"],
  ["can with a size", "2 cans (400g) chickpeas (rinsed), drained", "quantity unit unitCategory name description original notes"],
  ["general reader", "1 cup milk / 240 ml water (warm)",
    "quantity quantitySI unit unitSI unitCategory name original alternatives notes"],
  ["general reader, name only", "Eggs", "name original"],
];

describe("parseIngredientLine: fields set by each case", () => {
  it.each(fieldsByCase)("%s: %j", (_case, line, fields) => {
    expect(Object.keys(parseIngredientLine(line))).toEqual(fields.split(" "));
  });
});

describe("parseIngredientLine: edge cases", () => {
  it.each<readonly [string, Expected]>([
    // Glued units, and the upper-case letter that may follow them.
    ["500g flour", { quantity: 500, unit: "g", name: "Flour" }],
    ["1.5kg potatoes", { quantity: 1.5, unit: "kg", quantitySI: 1500, name: "Potatoes" }],
    ["2 garlic", { quantity: 2, name: "Garlic" }],
    ["200gFlour", { quantity: 200, unit: "g", name: "Flour" }],
    ["5cm piece ginger", { quantity: 5, unit: "cm", unitCategory: "length", name: "Piece ginger" }],
    // "T" is a tablespoon, "t" a teaspoon; lower-case "l" is litre only when read as a glued unit.
    ["2 T. butter", { quantity: 2, unit: "tbsp" }],
    ["2 t. cinnamon", { quantity: 2, unit: "tsp" }],
    ["1 l milk", { quantity: 1, unit: "L", quantitySI: 1000 }],
    ["Water 2 L", { quantity: 2, unit: "L", quantitySI: 2000 }],
    // Ranges take the upper number.
    ["1.5–2 kg beef", { quantity: 2, unit: "kg" }],
    ["2 — 3 lemons", { quantity: 3, name: "Lemons" }],
    // Trailing quantities.
    ["Sugar 2 TBSP", { quantity: 2, unit: "tbsp", name: "Sugar" }],
    ["Tomatoes 3, halved", { quantity: 3, name: "Tomatoes" }],
    ["Chopped tomatoes 1 tin", { quantity: 1, unit: "tin", unitCategory: "count", name: "Chopped tomatoes" }],
    ["Cream 1 cups", { name: "Cream 1 cups" }],
    ["Butter ¼, melted", { quantity: 0.25, name: "Butter" }],
    // The name is the shortest text that lets the rest match.
    ["Chicken 2 breasts 500 g", { quantity: 500, unit: "g", name: "Chicken 2 breasts" }],
    ["Sugar 1 cup, 2 tbsp", { quantity: 1, unit: "cup", name: "Sugar" }],
    ["Milk 1,5x", { quantity: 1, name: "Milk" }],
    ["Oats 1.5 CUP", { quantity: 1.5, unit: "cup", name: "Oats" }],
    // To-taste lines.
    // the words saying the amount is the cook's choice are no part of the food's name
    ["Pepper as needed", { unit: "to-taste", name: "Pepper" }],
    ["Lemon wedges, for serving", { unit: "to-taste", name: "Lemon wedges" }],
    ["Chives, for garnishing", { unit: "to-taste", name: "Chives" }],
    [", to taste", { unit: "to-taste", name: ", to taste" }],
    ["2 tsp salt, to taste", { quantity: 2, unit: "tsp", name: "Salt", description: "to taste" }],
    // Alternatives and protected "x or y" phrases.
    ["1 cup fresh or dried parsley", { name: "Fresh or dried parsley" }],
    ["1 lb pork or beef", { name: "Pork or beef" }],
    ["2 cups Corn or peas", { name: "Corn or peas" }],
    ["1 cup oil or fat", { name: "Oil or fat" }],
    ["1 cup rice or Pasta", { name: "Rice", alternatives: ["Pasta"] }],
    ["1 cup rice / quinoa / couscous", { name: "Rice", alternatives: ["quinoa", "couscous"] }],
    ["2 oz rum or brandy or whisky", { name: "Rum", alternatives: ["brandy or whisky"] }],
    ["8 oz / 225 g butter", { quantity: 8, unit: "oz", name: "Butter" }],
    ["250 ml / 8 fl oz milk", { quantity: 250, unit: "ml", name: "Milk" }],
    // Notes.
    ["1 cup (8 oz) cream cheese", { quantity: 1, unit: "cup", name: "Cream cheese" }],
    ["2 eggs (room temperature) _beaten_", { quantity: 2, name: "Eggs", notes: "room temperature; beaten" }],
    ["1 cup () rice", { name: "() rice" }],
    ["(optional)", { name: "(optional)", notes: "optional" }],
    // Quantity forms.
    ["2 & ¾ cups flour", { quantity: 2.75 }],
    ["1 ½ cups flour", { quantity: 1.5 }],
    ["1 3/4 cups flour", { quantity: 1.75 }],
    ["3 /4 cup milk", { quantity: 0.75 }],
    ["1,5 kg flour", { quantity: 1.5, unit: "kg", quantitySI: 1500, name: "Flour" }],
    // a comma before three digits may separate thousands: only the 1 is read
    ["1,500 g flour", { quantity: 1, name: ",500 g flour" }],
    ["1/0 cup sugar", { quantity: 1, name: "/0 cup sugar" }],
    ["0 eggs", { quantity: 0, name: "Eggs" }],
    ["of course", { name: "Course" }],
    ["2 of apples", { quantity: 2, name: "Apples" }],
    ["1 bunch cilantro", { quantity: 1, unit: "bunch", unitCategory: "count" }],
    ["12 fluid ounces beer", { quantity: 12, unit: "fl oz" }],
    ["2 cans tomatoes (14 oz each)", { quantity: 2, unit: "can", name: "Tomatoes" }],
    ["3 tins (400 ml) coconut milk", { quantity: 3, unit: "can", name: "Coconut milk" }],
    ["1 (1.5 L) can water", { quantity: 1, unit: "can", quantitySI: 1, name: "Water" }],
    ["Marinade:", { name: "Marinade:" }],
    ["garnish : ", { name: "garnish :" }],
  ])("%j", (line, expected) => {
    expect(parseIngredientLine(line)).toMatchObject(expected);
  });
});

describe("quantity ranges", () => {
  // The upper amount counts; anything that is not two amounts around a dash, "to" or "or"
  // is no range, and the text after the amount is left whole.
  it.each<readonly [string, number | undefined, string]>([
    ["2-3 cups stock", 3, "cups stock"],
    ["2 - 3 cups", 3, "cups"],
    ["2–3 lemons", 3, "lemons"],
    ["2—3 lemons", 3, "lemons"],
    ["1.5–2 kg beef", 2, "kg beef"],
    ["10-12 oz fish", 12, "oz fish"],
    ["3-2 cups", 2, "cups"],
    ["1/4-1/2 tsp salt", 0.5, "tsp salt"],
    ["2 to 3 cloves", 3, "cloves"],
    ["1 or 2 eggs", 2, "eggs"],
    ["½ to 1 cup", 1, "cup"],
    // equal ends are still a range, of that one amount
    ["2 to 2 cups", 2, "cups"],
    ["1/2-1/2 cup", 0.5, "cup"],
    ["1 or 1 egg", 1, "egg"],
    // not ranges: a fraction after the dash, a smaller second amount, "to" or "or" inside a word
    ["2-3/4 cup", 2.75, "cup"],
    ["1 - 2/3 cup", 5 / 3, "cup"],
    ["2 - 3 / 4 cup", 2.75, "cup"],
    ["2 to 1 cups", 2, "to 1 cups"],
    ["2 or 1/2 cup", 2, "or 1/2 cup"],
    ["1 orange", 1, "orange"],
    ["2 tomatoes", 2, "tomatoes"],
    ["2to3 cups", 2, "to3 cups"],
    ["1 to taste", 1, "to taste"],
    ["- 2 cups", undefined, "- 2 cups"],
  ])("%j reads %j, leaving %j", (text, value, remaining) => {
    const reading = parseQuantity(text);
    if (value === undefined) expect(reading.value).toBeUndefined();
    else expect(reading.value).toBeCloseTo(value, 9);
    expect(reading.remaining).toBe(remaining);
  });
});
