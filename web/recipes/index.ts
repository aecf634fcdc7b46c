export { printRecipe, recipePrintDocument, recipeToPlainText } from "./recipeOutputs";
export { useCreateImage, useDeleteImage, useRecipeImages, useUpdateImage, type RecipePicture } from "./pictures/hooks";
export { RatingStars, type RatingStarsProps } from "./components/RatingStars";
export { RecipesRoute } from "./RecipesRoute";
export { RecipesPage, type RecipesPageProps } from "./RecipesPage";
export { RecipeCard, RecipeCardSkeleton } from "./components/RecipeCard";
export { useRecipeSummary, useRecipeSummariesVersion } from "./hooks";
export { RecipeSheet } from "./sheet/RecipeSheet";
