import { useState } from "react";
import { ImagesIcon } from "lucide-react";
import { useRecipe, type RecipeId } from "../../data";
import { pictureTileSize } from "./ImageUploadTile";
import { ManageImagesDialog } from "./ManageImagesDialog";

export function RecipeImageTile({ recipeId }: { recipeId: RecipeId }) {
  // The recipe's live pictures in picture order, as the recipe query already carries them:
  // a second query would move every picture from the database once more.
  const images = useRecipe(recipeId)?.images ?? [];
  const [open, setOpen] = useState(false);
  const main = images[0];
  if (!main) return null;
  return (
    <>
      <div className={`relative ${pictureTileSize}`}>
        <button
          type="button"
          aria-label={images.length > 1 ? "Manage Images" : "Edit Image"}
          className="group relative size-full overflow-hidden rounded-xl bg-muted"
          onClick={(event) => {
            event.stopPropagation();
            setOpen(true);
          }}
        >
          <img src={main.image} alt="" className="size-full object-cover transition-transform duration-300 group-hover:scale-105" />
          <span className="absolute inset-0 hidden items-center justify-center bg-black/40 text-sm font-medium text-white opacity-0 transition-opacity group-hover:opacity-100 sm:flex">
            {images.length > 1 ? "Manage Images" : "Edit Image"}
          </span>
        </button>
        {/* Beside the button, not in it: the count is no part of its name. */}
        {images.length > 1 && (
          <span aria-hidden="true" className="pointer-events-none absolute top-2 right-2 flex items-center gap-1 rounded-full bg-black/60 px-2 py-0.5 text-xs text-white">
            <ImagesIcon className="size-3" />
            {images.length}
          </span>
        )}
      </div>
      <ManageImagesDialog open={open} onOpenChange={setOpen} recipeId={recipeId} images={images} />
    </>
  );
}
