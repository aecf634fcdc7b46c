import { useCallback } from "react";
import { ImageIcon, UploadIcon } from "lucide-react";
import type { RecipeId } from "../../data";
import { useUploadPicture } from "./useUploadPicture";

export const pictureTileSize = "aspect-square w-full shrink-0 sm:w-32 lg:w-40";

export function ImageUploadTile({ recipeId }: { recipeId: RecipeId }) {
  const { start, inputRef, onInputChange } = useUploadPicture(recipeId, useCallback(() => 0, []));
  return (
    <div className={`group relative flex items-center justify-center rounded-xl border-2 border-dashed bg-muted/40 ${pictureTileSize}`}>
      <ImageIcon className="size-8 text-muted-foreground transition-opacity group-hover:opacity-0" />
      <button
        type="button"
        aria-label="Upload recipe image"
        className="absolute inset-0 hidden items-center justify-center rounded-xl sm:flex"
        onClick={() => void start()}
      >
        <UploadIcon className="size-6 text-muted-foreground opacity-0 transition-opacity group-hover:opacity-100" />
      </button>
      <input ref={inputRef} type="file" accept="image/*" hidden onChange={onInputChange} data-testid="recipe-image-input" />
    </div>
  );
}
