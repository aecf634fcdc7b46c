export { MagazinesPage, type OpenMagazine } from "./MagazinesPage";
export { MagazineReader, type MagazineReaderProps } from "./reader/MagazineReader";
export { ImageCollage, type ImageCollageProps } from "./components/ImageCollage";
export { CreateSmartMagazineDialog, type CreateSmartMagazineDialogProps } from "./components/CreateSmartMagazineDialog";
export { useCollection, useCollections, useCreateSmartCollection, useDeleteCollection } from "./hooks/collectionHooks";
export {
  useAllRecipeSummaries, useAutoMagazines, useRecipeSummariesByIds, useSmartCollectionRecipes,
} from "./hooks/summaryHooks";
export { useRecipeSearch, type RecipeSearchOptions, type RecipeSearchState } from "./hooks/useRecipeSearch";
export type { MagazineCollection, MagazineCollectionItem } from "./magazineCollection";
export * from "./collections";
