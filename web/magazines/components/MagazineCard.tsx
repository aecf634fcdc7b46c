import { BookOpen } from "lucide-react";
import type { KeyboardEvent } from "react";
import type { RecipeSummary } from "../../data";
import { useMagazineCoverImage } from "./magazineCover";

interface MagazineCardProps {
  readonly name: string;
  readonly recipes: ReadonlyArray<RecipeSummary>;
  readonly count: number;
  readonly label?: string;
  readonly onOpen: () => void;
}

/** The cover card every kind of magazine shares. */
export const MagazineCard = ({ name, recipes, count, label, onOpen }: MagazineCardProps) => {
  const cover = useMagazineCoverImage(recipes);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      onOpen();
    }
  };
  return (
    <button
      type="button"
      onClick={onOpen}
      onKeyDown={onKeyDown}
      aria-label={label}
      data-slot="magazine-card"
      className="group relative aspect-[4/5] w-full overflow-hidden rounded-xl bg-card text-left shadow-xs transition-all duration-300 outline-none hover:-translate-y-1 hover:shadow-lg focus-visible:ring-[3px] focus-visible:ring-ring/50"
    >
      {cover ? (
        <img
          src={cover}
          alt={`Cover for ${name}`}
          decoding="async"
          className="absolute inset-0 size-full object-cover transition-transform duration-500 group-hover:scale-105"
        />
      ) : (
        <div className="absolute inset-0 flex items-center justify-center bg-gradient-to-br from-primary/15 via-muted to-accent/30 text-primary/50">
          <BookOpen className="size-10" aria-hidden />
        </div>
      )}
      <div className="absolute inset-x-0 bottom-0 bg-gradient-to-t from-black/80 via-black/45 to-transparent px-3 pt-10 pb-3 text-white">
        <h3 className="line-clamp-2 font-heading text-sm leading-tight font-semibold sm:text-base">{name}</h3>
        <p className="mt-0.5 text-xs text-white/80">{count} recipes</p>
      </div>
    </button>
  );
};
