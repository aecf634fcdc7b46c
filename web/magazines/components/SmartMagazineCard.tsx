import type { RecipeSummary } from "../../data";
import { useSmartCollectionRecipes } from "../hooks/summaryHooks";
import type { MagazineCollection } from "../magazineCollection";
import { MagazineCard } from "./MagazineCard";

interface SmartMagazineCardProps {
  readonly collection: MagazineCollection;
  readonly onClick: (recipes: ReadonlyArray<RecipeSummary>) => void;
}

/** Criteria that are missing match every recipe. */
export const SmartMagazineCard = ({ collection, onClick }: SmartMagazineCardProps) => {
  const recipes = useSmartCollectionRecipes(collection.smartCriteria);
  return (
    <MagazineCard
      name={collection.name}
      recipes={recipes}
      count={recipes.length}
      label={`Open ${collection.name} magazine`}
      onOpen={() => onClick(recipes)}
    />
  );
};
