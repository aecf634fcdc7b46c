export { RecipesRoute } from "./RecipesRoute";
export { RecipeSheet } from "./sheet/RecipeSheet";
