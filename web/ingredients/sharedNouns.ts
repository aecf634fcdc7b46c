/**
 * Nouns that two alternatives may share ('chicken or vegetable broth'), each with the
 * words that name a kind of it. Only these pairs are read as sharing, so
 * 'butter or olive oil' stays butter with olive oil as the alternative.
 */
const KINDS_OF: ReadonlyArray<readonly [nouns: readonly string[], kinds: string]> = [
  [["broth", "stock", "bouillon"], "chicken beef vegetable veggie turkey fish seafood mushroom bone pork lamb ham"],
  [["oil"], "olive canola vegetable sunflower peanut sesame coconut avocado grapeseed corn rapeseed safflower walnut"],
  [["vinegar"], "red white balsamic cider apple rice sherry malt wine champagne distilled"],
  [["wine"], "red white dry rice"],
  [["juice"], "lemon lime orange apple grapefruit pineapple tomato"],
  [["sugar"], "brown white cane caster castor granulated powdered icing coconut palm demerara muscovado superfine"],
  [["flour"], "plain bread cake pastry all-purpose whole-wheat wholemeal spelt rye almond oat rice self-raising self-rising"],
  [["milk"], "whole skim almond oat soy coconut rice cashew"],
  [["cheese"], "cheddar mozzarella parmesan feta ricotta swiss gruyere goat cream jack fontina provolone pecorino romano gouda"],
  [["beans", "bean"], "black kidney pinto cannellini navy white butter lima garbanzo green borlotti"],
  [["rice"], "jasmine basmati arborio brown white wild sushi long-grain"],
  [["chocolate"], "milk dark semisweet bittersweet white unsweetened"],
  [["pepper", "peppers"], "bell red green yellow orange"],
  [["onion", "onions"], "red white yellow sweet green spring"],
  [["sauce"], "soy fish hot tomato oyster hoisin barbecue bbq worcestershire"],
  [["noodles"], "egg rice udon soba"],
  [["lentils"], "red green brown black puy"],
  [["yogurt", "yoghurt"], "greek plain natural coconut vanilla"],
  [["paste"], "tomato curry miso chili ginger garlic"],
  [["cream"], "sour heavy whipping double single"],
  [["mustard"], "dijon yellow wholegrain"],
  [["tomatoes", "tomato"], "cherry grape roma plum heirloom vine"],
  [["shrimp", "prawns"], "jumbo colossal large medium small tiger"],
  [["mushrooms"], "bella cremini button white brown shiitake oyster portobello chestnut"],
  [["potatoes"], "russet yukon red gold baby new waxy"],
  [["salsa"], "chipotle tomatillo verde roja red green mild medium hot"],
];

const kindsByNoun: ReadonlyMap<string, ReadonlySet<string>> = new Map(
  KINDS_OF.flatMap(([nouns, kinds]) => nouns.map((noun) => [noun, new Set(kinds.split(" "))] as const)),
);

// States any food comes in: 'fresh or frozen blueberries' offers frozen blueberries.
const STATES = new Set(["fresh", "frozen", "dried", "canned", "tinned", "cooked", "raw"]);

/** True when `kind` ('chicken') names a kind of `noun` ('broth'); both lower-case. */
export function isKindOf(kind: string, noun: string): boolean {
  return kindsByNoun.get(noun)?.has(kind) ?? false;
}

const COLOURS = new Set(["red", "white", "black", "green", "yellow", "orange", "pink", "brown", "purple", "golden", "blue"]);

/** True when `word` is a colour a food may be named by ('white' pepper, 'red' onion). */
export function isColour(word: string): boolean {
  return COLOURS.has(word.toLowerCase());
}

/** True when `word` only says in which state the food comes, never naming one by itself. */
export function isFoodState(word: string): boolean {
  return STATES.has(word);
}

// Words that say how a food is prepared or kept: 'diced', 'grilled', 'unsalted', 'boneless'.
const PREPARED = /^[a-z-]{3,}(?:ed|less)$/;
const NOT_PREPARED = new Set(["seed", "flaxseed", "aniseed", "linseed", "rapeseed", "bred", "shred"]);

/** True when `word` describes how a food is prepared or kept and names no food by itself. */
export function isPreparation(word: string): boolean {
  return PREPARED.test(word) && !NOT_PREPARED.has(word) && !word.endsWith("seed");
}

const DESCRIBING = new Set([
  "fresh", "large", "medium", "small", "extra", "virgin", "ripe", "raw", "whole", "thin", "thick", "lean", "organic",
  "plain", "low-sodium", "low-fat", "reduced-sodium", "full-fat", "dry-roasted", "extra-large", "very", "finely",
  "coarsely", "freshly", "roughly", "thinly",
]);

/** True when every word of `text` only describes a food: 'boneless', 'chopped salted'. */
export function onlyDescribes(text: string): boolean {
  const words = text.toLowerCase().split(/\s+/).filter(Boolean);
  return words.length > 0 && words.every((word) => DESCRIBING.has(word) || isPreparation(word) || STATES.has(word));
}
