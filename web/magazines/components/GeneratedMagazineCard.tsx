import type { RecipeSummary } from "../../data";
import { MagazineCard } from "./MagazineCard";

interface GeneratedMagazineCardProps {
  readonly name: string;
  readonly description: string;
  readonly recipes: ReadonlyArray<RecipeSummary>;
  readonly onClick: () => void;
}

export const GeneratedMagazineCard = ({ name, recipes, onClick }: GeneratedMagazineCardProps) => (
  <MagazineCard name={name} recipes={recipes} count={recipes.length} onOpen={onClick} />
);
