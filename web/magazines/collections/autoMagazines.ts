/** The "Discover" magazines, made afresh from the whole library. */
import type { RecipeSummary } from "../../data";
import { firstTimeMinutes } from "./parseTimeMinutes";
import { recipeMatchesKeywords } from "./recipeText";

export interface GeneratedMagazine {
  readonly id: string;
  readonly name: string;
  readonly description: string;
  readonly recipes: ReadonlyArray<RecipeSummary>;
}

export const seasonalMagazines = [
  { key: "spring", name: "Spring Favorites", description: "Fresh, light dishes perfect for the new season",
    keywords: ["spring", "fresh", "light", "salad", "asparagus", "pea", "lamb", "easter"] },
  { key: "summer", name: "Summer Grilling", description: "Fire up the grill with these warm-weather favorites",
    keywords: ["summer", "grill", "bbq", "barbecue", "burger", "corn", "tomato", "watermelon", "picnic"] },
  { key: "fall", name: "Fall Comfort", description: "Warm, cozy dishes for crisp autumn days",
    keywords: ["fall", "autumn", "pumpkin", "apple", "cinnamon", "squash", "thanksgiving", "harvest", "maple"] },
  { key: "winter", name: "Winter Warmers", description: "Hearty meals to warm you from the inside out",
    keywords: ["winter", "holiday", "christmas", "soup", "stew", "roast", "hot", "cocoa", "comfort"] },
] as const;

export const timeBasedMagazines = {
  quick: { name: "Quick & Easy", description: "Ready in 30 minutes or less", maxTime: 30 },
  weekend: { name: "Weekend Projects", description: "Take your time with these rewarding recipes", minTime: 90 },
} as const;

const seasonKeywords = new Set<string>(seasonalMagazines.flatMap((season) => season.keywords));
const minimumRecipes = 3;

const tagMagazines = (recipes: ReadonlyArray<RecipeSummary>): GeneratedMagazine[] => {
  const byTag = new Map<string, RecipeSummary[]>();
  for (const recipe of recipes) {
    for (const tag of recipe.tags) {
      if (seasonKeywords.has(tag.toLowerCase())) continue;
      const list = byTag.get(tag);
      if (list) list.push(recipe);
      else byTag.set(tag, [recipe]);
    }
  }
  return [...byTag]
    .filter(([, tagged]) => tagged.length >= minimumRecipes)
    .sort(([, a], [, b]) => b.length - a.length)
    .slice(0, 6)
    .map(([tag, tagged]) => ({
      id: `auto_tag_${tag.toLowerCase().replace(/\s+/g, "_")}`,
      name: tag,
      description: `${tagged.length} delicious ${tag.toLowerCase()} recipes`,
      recipes: tagged,
    }));
};

// ISO times compare as texts; a recipe without one counts as the oldest.
const newestFirst = (a: RecipeSummary, b: RecipeSummary) => {
  const [x, y] = [a.createdAt ?? "", b.createdAt ?? ""];
  return x === y ? 0 : x < y ? 1 : -1;
};

export const autoMagazines = (recipes: ReadonlyArray<RecipeSummary>): GeneratedMagazine[] => {
  if (recipes.length < minimumRecipes) return [];
  const candidates: GeneratedMagazine[] = [
    {
      id: "auto_top_rated", name: "Top Rated", description: "Your highest-rated recipes",
      recipes: recipes.filter((recipe) => recipe.rating >= 7).sort((a, b) => b.rating - a.rating),
    },
    ...seasonalMagazines.map((season) => ({
      id: `auto_${season.key}`, name: season.name, description: season.description,
      recipes: recipes.filter((recipe) => recipeMatchesKeywords(recipe, season.keywords)),
    })),
    {
      id: "auto_quick", name: timeBasedMagazines.quick.name, description: timeBasedMagazines.quick.description,
      recipes: recipes.filter((recipe) => {
        const minutes = firstTimeMinutes(recipe.totalTime, recipe.cookTime, recipe.prepTime);
        return minutes !== null && minutes <= timeBasedMagazines.quick.maxTime;
      }),
    },
    {
      id: "auto_weekend", name: timeBasedMagazines.weekend.name, description: timeBasedMagazines.weekend.description,
      recipes: recipes.filter((recipe) => {
        const minutes = firstTimeMinutes(recipe.totalTime, recipe.cookTime);
        return minutes !== null && minutes >= timeBasedMagazines.weekend.minTime;
      }),
    },
    ...tagMagazines(recipes),
    {
      id: "auto_hidden_gems", name: "Hidden Gems", description: "Underrated recipes worth rediscovering",
      recipes: recipes.filter((recipe) => recipe.rating >= 5 && recipe.rating < 7).slice(0, 12),
    },
    {
      id: "auto_recent", name: "Recently Added", description: "Your latest recipe additions",
      recipes: [...recipes].sort(newestFirst).slice(0, 12),
    },
  ];
  return candidates.filter((magazine) => magazine.recipes.length >= minimumRecipes);
};
