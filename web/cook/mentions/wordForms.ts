/** Words that never name an ingredient and may stand between two words of one mention. */
export const ingredientStopWords: ReadonlySet<string> = new Set(
  ("a an the or and to of for with about approximately around plus into fresh dried frozen canned chopped diced sliced " +
    "minced crushed ground whole large medium small thin thick finely coarsely boneless skinless organic raw cooked ripe " +
    "uncooked unsalted salted sweetened unsweetened extra virgin peeled grated shredded melted softened divided packed " +
    "sifted toasted trimmed deveined seeded pitted halved quartered julienned torn crumbled zested").split(" "),
);

/** A word next to one of these is the tool, not the food ('rice cooker'). */
export const equipmentWords: ReadonlySet<string> = new Set(
  ("tray sheet pan pot skillet wok saucepan stockpot casserole ramekin griddle grill broiler springform dutch spatula " +
    "whisk tongs ladle spoon fork knife peeler grater sieve strainer colander funnel thermometer scale brush oven stove " +
    "stovetop microwave blender mixer processor toaster fryer cooker bowl plate dish rack board surface counter " +
    "parchment foil wrap towel trivet mat").split(" "),
);

/**
 * Words a method uses for something other than the food: what is done and where, the dish
 * made, and words that describe a food without naming one. Such a word is never a near
 * spelling of an ingredient, nor, alone, the part of a name that only describes it ('red' of
 * red onion, 'pie' of pie crust, 'bread' of bread flour).
 */
export const commonKitchenWords: ReadonlySet<string> = new Set(
  ("back side sides edge edges top bottom centre center middle well wells layer layers batch batches half halves " +
    "quarter piece pieces portion portions minute minutes hour hours until while again other these those there their " +
    "which place serve cover covered remove return reduce transfer combine arrange repeat press pulse shake shape " +
    "spread scoop knead season simmer soften chill drain rinse blend stirs mixed mixes heats cools cooled bakes baked " +
    "baking boils broil baste grate slice slices steam saute sautee sauteed batter better bitter mixture dough pie pies " +
    "cake cakes bread tart tarts pizza pastry cookie cookies muffin muffins loaf loaves soup salad sandwich burger " +
    "red green yellow white black brown golden dark light sweet sour hot cold warm mild spicy smoked baby young sea " +
    "kosher plain regular dry heavy double single instant active quick rolled coarse fine flaky " +
    // where a dish or food comes from ('Italian Chopped Salad' is no Italian vinaigrette)
    "italian french greek mexican thai chinese japanese korean indian spanish german american cajun creole asian " +
    "mediterranean moroccan turkish persian vietnamese english irish scottish " +
    // what is done with a food last, not a food ('Garnish with')
    "garnish taste " +
    // words of a line that name nothing ('all purpose flour', 'any milk', '1 teaspoon each') and
    // words near a food's name ('close' beside cloves, 'bone' of bone-in ribs, the dish 'chili')
    "all purpose any each choice close bone chili").split(" "),
);

const irregularPairs = [["leaf", "leaves"], ["half", "halves"], ["potato", "potatoes"], ["tomato", "tomatoes"],
  ["goose", "geese"], ["tooth", "teeth"], ["die", "dice"], ["mouse", "mice"]] as const;

const irregularPlurals: ReadonlyMap<string, string> = new Map(
  irregularPairs.flatMap(([one, other]) => [[one, other], [other, one]] as const),
);

const singularForms = (word: string): string[] => {
  if (word.endsWith("ies") && word.length > 4) return [`${word.slice(0, -3)}y`];
  if (word.endsWith("ves")) return [`${word.slice(0, -3)}f`, `${word.slice(0, -3)}fe`];
  if (word.endsWith("oes") && word.length > 4) return [word.slice(0, -2)];
  if (word.endsWith("es") && word.length > 3) return [word.slice(0, -2), word.slice(0, -1)];
  if (word.endsWith("s") && !word.endsWith("ss") && word.length > 2) return [word.slice(0, -1)];
  return [];
};

const pluralForms = (word: string): string[] => {
  if (/[^aeiou]y$/.test(word) && word.length > 2) return [`${word.slice(0, -1)}ies`];
  if (/(s|sh|ch|x|z)$/.test(word)) return [`${word}es`];
  if (word.endsWith("f")) return [`${word.slice(0, -1)}ves`];
  if (word.endsWith("fe")) return [`${word.slice(0, -2)}ves`];
  if (word.endsWith("o") && word.length > 2) return [`${word}es`, `${word}s`];
  return [`${word}s`];
};

/** The word, its irregular forms, then one singular and one plural form: 'egg' gives egg, eggs. */
export const wordFormVariants = (word: string): string[] => {
  const lower = word.toLowerCase();
  const irregular = irregularPlurals.get(lower);
  return [...new Set([lower, ...(irregular ? [irregular] : []), ...singularForms(lower), ...pluralForms(lower)])];
};

/**
 * The words of a name that can identify it: 'Extra virgin olive oil' gives olive, oil. What a
 * line's food is for names no food ('Oil for searing' is oil).
 */
export const ingredientCoreTokens = (name: string): string[] =>
  name
    .toLowerCase()
    .replace(/\s+for\s+[\s\S]*$/, "")
    .split(/[\s,;]+/)
    .map((piece) => piece.replace(/[()]/g, ""))
    .filter((piece) => piece.length > 1 && !ingredientStopWords.has(piece));

export const editDistance = (a: string, b: string): number => {
  let previous = Array.from({ length: b.length + 1 }, (_, index) => index);
  for (let i = 1; i <= a.length; i++) {
    const current = [i];
    for (let j = 1; j <= b.length; j++) {
      current[j] = Math.min(previous[j]! + 1, current[j - 1]! + 1, previous[j - 1]! + (a[i - 1] === b[j - 1] ? 0 : 1));
    }
    previous = current;
  }
  return previous[b.length]!;
};
