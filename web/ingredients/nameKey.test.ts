import { describe, expect, it } from "vitest";
import { ingredientNameSynonyms, nameMatchStopWords, normalizeIngredientName, singularSuffixRules, singularize } from "./index";

// Keys are stored with grocery items and aisle choices: this table is frozen. A failure
// here means stored keys would no longer match; fix the code, never the table.
const frozenKeys: ReadonlyArray<readonly [string, string]> = [
  ["Fresh Basil Leaves (optional)", "basil leaf"],
  ["Tomatoes, diced", "tomato"],
  ["Olive oil", "oil olive"],
  ["Extra-virgin olive oil", "extra-virgin oil olive"],
  ["Black Pepper", "pepper black"],
  ["Bell peppers", "pepper bell"],
  ["Red onions", "onion red"],
  ["red onion, chopped", "onion red"],
  ["Crème fraîche", "crme frache"],
  ["2 large eggs", "2 egg"],
  ["Fresh", ""],
  ["", ""],
  ["Green peppers", "pepper green bell"],
  ["Green Onions", "onion green"],
  ["Cayenne pepper", "pepper cayenne"],
  ["Cheddar cheese", "cheese cheddar"],
  ["Coconut oil", "oil coconut"],
  ["Olives", "olif"],
  ["Glasses", "glass"],
  ["Cheeses", "chees"],
  ["Potatoes", "potato"],
  ["Berries", "berry"],
  ["Halves", "half"],
  ["Knives", "knif"],
  ["Children", "child"],
  ["Geese", "goose"],
  ["Teeth", "tooth"],
  ["Feet", "foot"],
  ["Mice", "mouse"],
  ["Dice", "die"],
  ["Jalapeño peppers", "jalapeo pepper"],
  ["All-purpose flour", "all-purpose flour"],
  ["Flour (sifted)", "flour"],
  ["Salt and pepper", "pepper salt"],
  ["Salt & pepper", "pepper salt"],
  ["Chicken breasts, boneless & skinless", "boneles breast chicken skinles"],
  ["Ground beef (80/20)", "beef"],
  ["Parmesan cheese, freshly grated", "cheese freshly grated parmesan"],
  ["Garlic", "garlic"],
  ["Cloves", "clof"],
  ["Unsalted butter, at room temperature", "at butter unsalted"],
  ["Sugar", "sugar"],
  ["Brown sugar, packed", "brown packed sugar"],
  ["Soy sauce", "sauce soy"],
  ["Dijon mustard", "dijon mustard"],
  ["Lemon juice", "juice lemon"],
  ["Lime zest", "lime zest"],
  ["Baking powder", "baking powder"],
  ["Baking soda", "baking soda"],
  ["Vanilla extract", "extract vanilla"],
  ["Heavy cream", "cream heavy"],
  ["Milk", "milk"],
  ["Eggs", "egg"],
  ["Water", "water"],
  ["Spring onions", "onion spring"],
  ["Cherry tomatoes, halved", "cherry halved tomato"],
  ["Mushrooms, sliced", "mushroom"],
  ["Carrots", "carrot"],
  ["Celery stalks", "celery stalk"],
  ["Fresh parsley", "parsley"],
  ["Dried oregano", "oregano"],
  ["Ground cumin", "cumin"],
  ["Red pepper flakes", "flak pepper red"],
  ["Chicken stock", "chicken stock"],
  ["Chickpeas", "chickpea"],
  ["Canned tomatoes", "tomato"],
  ["Frozen peas", "pea"],
  ["Basmati rice", "basmati rice"],
  ["Spaghetti", "spaghetti"],
  ["Tofu", "tofu"],
  ["Ginger", "ginger"],
  ["Cilantro leaves", "cilantro leaf"],
  ["Shallots", "shallot"],
  ["Leeks", "leek"],
  ["Zucchini", "zucchini"],
  ["Bread crumbs", "bread crumb"],
  ["Panko", "panko"],
  ["Honey", "honey"],
  ["  Sea   salt  ", "salt sea"],
  ["Kosher salt\tflakes", "flak kosher salt"],
  ["Café crème", "caf crme"],
  ["Piment d'Espelette", "despelette piment"],
  ["Œufs", "uf"],
  ["1/2 lemon", "12 lemon"],
  ["Thin-sliced  prosciutto", "prosciutto thin-sliced"],
  ["Whole wheat flour", "flour wheat"],
  ["Cream of tartar", "cream tartar"],
  ["Mozzarella (fresh), torn", "mozzarella torn"],
  ["Pepper (black)", "pepper"],
  ["(Optional) chives", "chif"],
  ["Peas (((frozen)))", "pea"],
  ["s", ""],
  ["Tomatoes!!!", "tomato"],
  ["Bay leaves", "bay leaf"],
  ["Beef short ribs", "beef rib short"],
  ["Rice vinegar", "rice vinegar"],
  ["Sesame oil", "oil sesame"],
  ["Fish sauce", "fish sauce"],
  ["Coconut milk", "coconut milk"],
  ["Bell Pepper", "pepper bell"],
  ["GREEN PEPPER", "pepper green bell"],
  ["green-pepper", "green-pepper"],
  ["Peppers, green", "pepper green bell"],
  ["Chili_powder", "chili_powder"],
  ["Naïve tomatoes", "nave tomato"],
  ["Ñoquis", "oqui"],
  ["İstanbul spice", "istanbul spice"],
  ["Tomato paste", "paste tomato"],
  ["Whipping cream (35%)", "cream whipping"],
  ["Eggs, 2", "2 egg"],
  ["Salt and pepper, to taste", "pepper salt"],
];

describe("normalizeIngredientName", () => {
  it.each(frozenKeys)("%j has the key %j", (name, key) => {
    expect(normalizeIngredientName(name)).toBe(key);
  });
});

describe("name tables", () => {
  it("hold exactly the listed entries", () => {
    expect(nameMatchStopWords.size).toBe(31);
    expect(ingredientNameSynonyms.size).toBe(7);
    expect(singularSuffixRules.map(([suffix]) => suffix)).toEqual(["ies", "ves", "oes", "es", "s"]);
  });

  it("only hold synonyms whose key is already sorted", () => {
    for (const key of ingredientNameSynonyms.keys()) expect(key.split(" ").sort().join(" ")).toBe(key);
  });
});

describe("singularize", () => {
  it.each([
    ["Leaves", "leaf"], ["halves", "half"], ["selves", "self"], ["children", "child"], ["geese", "goose"],
    ["teeth", "tooth"], ["feet", "foot"], ["mice", "mouse"], ["dice", "die"], ["BERRIES", "berry"],
    ["olives", "olif"], ["tomatoes", "tomato"], ["boxes", "box"], ["glass", "glas"], ["cheeses", "chees"],
    ["eggs", "egg"], ["rice", "rice"], ["s", ""], ["es", ""], ["", ""],
  ])("%j gives %j", (word, singular) => {
    expect(singularize(word)).toBe(singular);
  });
});
