import { ArrowRight, BookOpen, Image as ImageIcon, Trash2 } from "lucide-react";
import { Button } from "../../ui";

interface MagazineCoverPageProps {
  readonly title: string;
  readonly description?: string;
  readonly recipeCount: number;
  readonly coverImage?: string;
  readonly onStart: () => void;
  readonly onDelete?: () => void;
}

export const MagazineCoverPage = ({ title, description, recipeCount, coverImage, onStart, onDelete }: MagazineCoverPageProps) => (
  <div data-slot="magazine-cover" className="relative flex size-full overflow-hidden">
    {coverImage ? (
      <img src={coverImage} alt="" className="absolute inset-0 size-full scale-110 object-cover opacity-15 blur-md lg:hidden" />
    ) : null}
    <div className="relative hidden h-full w-1/2 lg:block">
      {coverImage ? (
        <img src={coverImage} alt="" className="size-full object-cover" />
      ) : (
        <div className="flex size-full items-center justify-center bg-gradient-to-br from-primary/20 via-muted to-accent/40 text-primary/40">
          <ImageIcon className="size-16" aria-hidden />
        </div>
      )}
    </div>
    <div className="relative flex h-full flex-1 flex-col items-center justify-center gap-5 overflow-y-auto px-8 pt-(--safe-top) pb-16 text-center">
      <div className="flex size-16 items-center justify-center rounded-full bg-primary/10 text-primary">
        <BookOpen className="size-8" aria-hidden />
      </div>
      <h1 className="max-w-xl font-heading text-4xl leading-tight font-bold text-balance sm:text-5xl">{title}</h1>
      {description ? <p className="max-w-md text-lg text-muted-foreground">{description}</p> : null}
      <p className="text-xs font-medium tracking-[0.2em] text-muted-foreground uppercase">
        {recipeCount} {recipeCount === 1 ? "Recipe" : "Recipes"}
      </p>
      <Button size="lg" className="mt-2 gap-2 rounded-full px-8" onClick={onStart}>
        Start Reading
        <ArrowRight aria-hidden />
      </Button>
      <p className="text-xs text-muted-foreground">Swipe to navigate</p>
      {onDelete ? (
        <Button
          variant="ghost"
          size="sm"
          className="mt-4 gap-1.5 text-xs text-muted-foreground hover:bg-destructive/10 hover:text-destructive"
          onClick={onDelete}
        >
          <Trash2 aria-hidden />
          Delete Magazine
        </Button>
      ) : null}
    </div>
  </div>
);
