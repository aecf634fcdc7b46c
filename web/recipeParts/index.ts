export { parseDurationMinutes } from "./parseDurationMinutes";
export { RecipePicture } from "./RecipePicture";
export { RecipeResultList } from "./RecipeResultList";
