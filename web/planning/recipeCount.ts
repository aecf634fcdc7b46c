/** "1 recipe", "120 recipes" */
export const recipeCountText = (count: number): string => `${count} ${count === 1 ? "recipe" : "recipes"}`;
