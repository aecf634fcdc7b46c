export { parseDurationMinutes } from "./parseDurationMinutes";
export { RecipePicture } from "./RecipePicture";
export { RecipeResultList, type RecipeResultListProps } from "./RecipeResultList";
