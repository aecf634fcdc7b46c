import type { RecipeSummary } from "../../data";
import { useCollection } from "../hooks/collectionHooks";
import { useRecipeSummariesByIds } from "../hooks/summaryHooks";
import type { MagazineCollection } from "../magazineCollection";
import { MagazineCard } from "./MagazineCard";

interface ManualMagazineCardProps {
  readonly collection: MagazineCollection;
  readonly onClick: (recipes: ReadonlyArray<RecipeSummary>) => void;
}

export const ManualMagazineCard = ({ collection, onClick }: ManualMagazineCardProps) => {
  const { recipeIds } = useCollection(collection.id);
  const recipes = useRecipeSummariesByIds(recipeIds);
  return (
    <MagazineCard
      name={collection.name}
      recipes={recipes}
      count={recipeIds.length}
      label={`Open ${collection.name} magazine`}
      onOpen={() => onClick(recipes)}
    />
  );
};
