import { BookOpen, Plus } from "lucide-react";
import { Suspense, useState, type ReactNode } from "react";
import { useNavigate } from "react-router";
import type { CollectionId, RecipeId, RecipeSummary } from "../data";
import { useScreenDialogs } from "../screenDialogs";
import { Button, Separator } from "../ui";
import { CreateSmartMagazineDialog } from "./components/CreateSmartMagazineDialog";
import { DeleteMagazineDialog } from "./components/DeleteMagazineDialog";
import { GeneratedMagazineCard } from "./components/GeneratedMagazineCard";
import { ManualMagazineCard } from "./components/ManualMagazineCard";
import { SmartMagazineCard } from "./components/SmartMagazineCard";
import { useCollections, useDeleteCollection } from "./hooks/collectionHooks";
import { useAllRecipeSummaries, useAutoMagazines } from "./hooks/summaryHooks";
import type { MagazineCollection } from "./magazineCollection";
import { MagazineReader } from "./reader/MagazineReader";

/** What the screen hands to the reader; only a saved magazine has a collection id. */
interface OpenMagazine {
  readonly title: string;
  readonly description?: string;
  readonly recipes: ReadonlyArray<RecipeSummary>;
  readonly collectionId?: CollectionId;
}

/** A dialog for one recipe; the recipe stays while the dialog animates closed. */
interface RecipeDialog {
  readonly recipe: RecipeSummary | null;
  readonly open: boolean;
}
const closedDialog: RecipeDialog = { recipe: null, open: false };

const Section = ({ heading, children }: { readonly heading: string; readonly children: ReactNode }) => (
  <section className="space-y-3">
    <h2 className="text-xs font-semibold tracking-widest text-muted-foreground uppercase">{heading}</h2>
    <div className="grid grid-cols-3 gap-3 sm:grid-cols-4 md:grid-cols-5 lg:grid-cols-6 xl:grid-cols-7">{children}</div>
  </section>
);

export const MagazinesPage = () => {
  const collections = useCollections();
  const generated = useAutoMagazines();
  const librarySize = useAllRecipeSummaries().length;
  const navigate = useNavigate();
  const { AddToGroceryList, ScheduleMeal } = useScreenDialogs();
  const [creating, setCreating] = useState(false);
  const [reading, setReading] = useState<OpenMagazine | null>(null);
  const [deleting, setDeleting] = useState<CollectionId | null>(null);
  const [scheduling, setScheduling] = useState<RecipeDialog>(closedDialog);
  const [adding, setAdding] = useState<RecipeDialog>(closedDialog);
  const deleteCollection = useDeleteCollection(deleting);

  const openSaved = (collection: MagazineCollection) => (recipes: ReadonlyArray<RecipeSummary>) =>
    setReading({
      title: collection.name,
      ...(collection.description ? { description: collection.description } : {}),
      recipes,
      collectionId: collection.id,
    });
  const openRecipe = (recipeId: RecipeId) => navigate(`/recipes?${new URLSearchParams({ recipeId })}`);

  // Three recipes always make "Recently Added"; while a large library's magazines are worked out, nothing is empty.
  const empty = collections.length === 0 && generated.length === 0 && librarySize < 3;
  return (
    <div data-slot="magazines-page" className="flex h-full flex-col">
      <header className="flex items-center gap-2 px-4 pt-[calc(var(--safe-top)+0.75rem)] pb-3 sm:px-6">
        <h1 className="flex-1 font-heading text-2xl font-semibold">Magazines</h1>
        <Button size="sm" variant="outline" onClick={() => setCreating(true)}>
          <Plus aria-hidden />
          New
        </Button>
      </header>
      <div className="min-h-0 flex-1 space-y-6 overflow-y-auto px-4 pb-6 sm:px-6">
        {collections.length > 0 ? (
          <Section heading="Your Magazines">
            {collections.map((collection) =>
              collection.isSmart ? (
                <SmartMagazineCard key={collection.id} collection={collection} onClick={openSaved(collection)} />
              ) : (
                <ManualMagazineCard key={collection.id} collection={collection} onClick={openSaved(collection)} />
              ),
            )}
          </Section>
        ) : null}
        {collections.length > 0 && generated.length > 0 ? <Separator /> : null}
        {generated.length > 0 ? (
          <Section heading="Discover">
            {/* Tags differing only in case share an id, so the place tells them apart. */}
            {generated.map((magazine, i) => (
              <GeneratedMagazineCard
                key={`${magazine.id}-${i}`}
                name={magazine.name}
                description={magazine.description}
                recipes={magazine.recipes}
                onClick={() => setReading({ title: magazine.name, description: magazine.description, recipes: magazine.recipes })}
              />
            ))}
          </Section>
        ) : null}
        {empty ? (
          <div className="mx-auto flex max-w-md flex-col items-center gap-3 py-20 text-center">
            <BookOpen className="size-12 text-muted-foreground/50" aria-hidden />
            <h2 className="font-heading text-xl font-semibold">No magazines yet</h2>
            <p className="text-sm text-muted-foreground">
              Create your own magazine by selecting recipes, or add more recipes with tags to see auto-generated magazines.
            </p>
            <Button onClick={() => setCreating(true)}>
              <Plus aria-hidden />
              Create Your First Magazine
            </Button>
          </div>
        ) : null}
      </div>

      <CreateSmartMagazineDialog open={creating} onOpenChange={setCreating} />
      {reading ? (
        <MagazineReader
          title={reading.title}
          {...(reading.description ? { description: reading.description } : {})}
          recipes={reading.recipes}
          onClose={() => setReading(null)}
          onRecipeClick={openRecipe}
          onAddToGroceries={(recipe) => setAdding({ recipe, open: true })}
          onScheduleMeal={(recipe) => setScheduling({ recipe, open: true })}
          {...(reading.collectionId
            ? {
                onDelete: () => {
                  setDeleting(reading.collectionId!);
                  setReading(null);
                },
              }
            : {})}
        />
      ) : null}
      <DeleteMagazineDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        onConfirm={deleteCollection}
      />
      {/* Mounted throughout, so their data is at hand and they close with their animation. */}
      <Suspense fallback={null}>
        <ScheduleMeal
          open={scheduling.open}
          onOpenChange={(open) => setScheduling((current) => ({ ...current, open }))}
          recipeId={scheduling.recipe?.id ?? ("" as RecipeId)}
          recipeName={scheduling.recipe?.title ?? ""}
        />
        <AddToGroceryList
          open={adding.open}
          onOpenChange={(open) => setAdding((current) => ({ ...current, open }))}
          recipeId={adding.recipe?.id ?? ("" as RecipeId)}
          recipeName={adding.recipe?.title ?? ""}
          ingredients={adding.recipe?.ingredients.map((item) => ({ item })) ?? []}
        />
      </Suspense>
    </div>
  );
};
