/** The "Discover" magazines, made afresh from the whole library. */
import type { RecipeSummary } from "../../data";
import { firstTimeMinutes, parseTimeMinutes } from "./parseTimeMinutes";
import { recipeMatchesKeywords } from "./recipeSearchText";

export interface GeneratedMagazine {
  readonly id: string;
  readonly name: string;
  readonly description: string;
  readonly recipes: ReadonlyArray<RecipeSummary>;
}

const seasonalMagazines = [
  { key: "spring", name: "Spring Favorites", description: "Fresh, light dishes perfect for the new season",
    keywords: ["spring", "fresh", "light", "salad", "asparagus", "pea", "lamb", "easter"] },
  { key: "summer", name: "Summer Grilling", description: "Fire up the grill with these warm-weather favorites",
    keywords: ["summer", "grill", "bbq", "barbecue", "burger", "corn", "tomato", "watermelon", "picnic"] },
  { key: "fall", name: "Fall Comfort", description: "Warm, cozy dishes for crisp autumn days",
    keywords: ["fall", "autumn", "pumpkin", "apple", "cinnamon", "squash", "thanksgiving", "harvest", "maple"] },
  { key: "winter", name: "Winter Warmers", description: "Hearty meals to warm you from the inside out",
    keywords: ["winter", "holiday", "christmas", "soup", "stew", "roast", "hot", "cocoa", "comfort"] },
] as const;

const timeBasedMagazines = {
  quick: { name: "Quick & Easy", description: "Ready in 30 minutes or less", maxTime: 30 },
  weekend: { name: "Weekend Projects", description: "Take your time with these rewarding recipes", minTime: 90 },
} as const;

const seasonKeywords = new Set<string>(seasonalMagazines.flatMap((season) => season.keywords));
const minimumRecipes = 3;

// ISO times compare as texts; a recipe without one counts as the oldest.
const newestFirst = (a: RecipeSummary, b: RecipeSummary) => {
  const [x, y] = [a.createdAt ?? "", b.createdAt ?? ""];
  return x === y ? 0 : x < y ? 1 : -1;
};

/**
 * Sorts recipes into the generated magazines one at a time, so a large
 * library can be gone through in slices with the page free in between.
 */
const createMagazineSorter = () => {
  const topRated: RecipeSummary[] = [];
  const seasons = seasonalMagazines.map(() => [] as RecipeSummary[]);
  const quick: RecipeSummary[] = [];
  const weekend: RecipeSummary[] = [];
  const byTag = new Map<string, RecipeSummary[]>();
  const hiddenGems: RecipeSummary[] = [];
  const all: RecipeSummary[] = [];

  const add = (recipe: RecipeSummary): void => {
    all.push(recipe);
    if (recipe.rating >= 7) topRated.push(recipe);
    seasonalMagazines.forEach((season, i) => {
      if (recipeMatchesKeywords(recipe, season.keywords)) seasons[i]!.push(recipe);
    });
    // Each time text is read once: total, else cook; the prep time only for the quick ones.
    const longMinutes = firstTimeMinutes(recipe.totalTime, recipe.cookTime);
    const quickMinutes = longMinutes || parseTimeMinutes(recipe.prepTime);
    // 0 minutes is a time left unset ('PT0S'), not a quick recipe.
    if (quickMinutes && quickMinutes <= timeBasedMagazines.quick.maxTime) quick.push(recipe);
    if (longMinutes !== null && longMinutes >= timeBasedMagazines.weekend.minTime) weekend.push(recipe);
    for (const tag of recipe.tags) {
      if (seasonKeywords.has(tag.toLowerCase())) continue;
      const tagged = byTag.get(tag);
      if (tagged) tagged.push(recipe);
      else byTag.set(tag, [recipe]);
    }
    if (hiddenGems.length < 12 && recipe.rating >= 5 && recipe.rating < 7) hiddenGems.push(recipe);
  };

  const finish = (): GeneratedMagazine[] => {
    if (all.length < minimumRecipes) return [];
    // Sorting is stable: equal counts keep the order tags were first met in.
    const tags = [...byTag]
      .filter(([, tagged]) => tagged.length >= minimumRecipes)
      .sort(([, a], [, b]) => b.length - a.length)
      .slice(0, 6)
      .map(([tag, tagged]) => ({
        id: `auto_tag_${tag.toLowerCase().replace(/\s+/g, "_")}`,
        name: tag,
        description: `${tagged.length} delicious ${tag.toLowerCase()} recipes`,
        recipes: tagged,
      }));
    const candidates: GeneratedMagazine[] = [
      {
        id: "auto_top_rated", name: "Top Rated", description: "Your highest-rated recipes",
        recipes: topRated.sort((a, b) => b.rating - a.rating),
      },
      ...seasonalMagazines.map((season, i) => ({
        id: `auto_${season.key}`, name: season.name, description: season.description, recipes: seasons[i]!,
      })),
      { id: "auto_quick", name: timeBasedMagazines.quick.name, description: timeBasedMagazines.quick.description, recipes: quick },
      { id: "auto_weekend", name: timeBasedMagazines.weekend.name, description: timeBasedMagazines.weekend.description, recipes: weekend },
      ...tags,
      { id: "auto_hidden_gems", name: "Hidden Gems", description: "Underrated recipes worth rediscovering", recipes: hiddenGems },
      {
        id: "auto_recent", name: "Recently Added", description: "Your latest recipe additions",
        recipes: all.sort(newestFirst).slice(0, 12),
      },
    ];
    return candidates.filter((magazine) => magazine.recipes.length >= minimumRecipes);
  };

  return { add, finish };
};

export const autoMagazines = (recipes: ReadonlyArray<RecipeSummary>): GeneratedMagazine[] => {
  const sorter = createMagazineSorter();
  for (const recipe of recipes) sorter.add(recipe);
  return sorter.finish();
};

const defaultSliceMs = 12;
// A message round trip gives the page its turn without the clamping nested timers get.
const yieldToPage = () =>
  new Promise<void>((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });

/**
 * The same magazines, worked out in slices of about 12 ms with the page free
 * between them; null when `isStale` says the result is no longer wanted.
 */
export const autoMagazinesInSlices = async (
  recipes: ReadonlyArray<RecipeSummary>,
  isStale: () => boolean = () => false,
  sliceMs = defaultSliceMs,
): Promise<GeneratedMagazine[] | null> => {
  const sorter = createMagazineSorter();
  let sliceStart = performance.now();
  for (const recipe of recipes) {
    sorter.add(recipe);
    if (performance.now() - sliceStart > sliceMs) {
      await yieldToPage();
      if (isStale()) return null;
      sliceStart = performance.now();
    }
  }
  return sorter.finish();
};
