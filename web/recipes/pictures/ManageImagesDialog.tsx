import { useCallback, useState } from "react";
import { ArrowDownIcon, ArrowUpIcon, PlusIcon, StarIcon, Trash2Icon } from "lucide-react";
import type { RecipeId } from "../../data";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
  Button,
  buttonVariants,
  cn,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from "../../ui";
import type { RecipePicture } from "./hooks";
import { useDeleteImage, useUpdateImage } from "./hooks";
import { nextPictureSortOrder, swapPictureOrder } from "../../pictures";
import { useUploadPicture } from "./useUploadPicture";

interface ManageImagesDialogProps {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
  readonly recipeId: RecipeId;
  readonly images: ReadonlyArray<RecipePicture>;
}

const describe = (count: number) =>
  count === 0 ? "Add images to your recipe" : `${count}${count === 1 ? " image" : " images"} - use arrows to reorder, first image is the main image`;

export function ManageImagesDialog({ open, onOpenChange, recipeId, images }: ManageImagesDialogProps) {
  const updateImage = useUpdateImage();
  const deleteImage = useDeleteImage();
  const [selected, setSelected] = useState<string | null>(null);
  const [confirming, setConfirming] = useState<string | null>(null);
  const nextOrder = useCallback(() => nextPictureSortOrder(images), [images]);
  const { start, inputRef, onInputChange } = useUploadPicture(recipeId, nextOrder);

  const move = (index: number, direction: -1 | 1) => {
    for (const [id, sortOrder] of swapPictureOrder(images, index, direction)) updateImage(id, { sortOrder });
  };

  return (
    <>
      <Dialog open={open} onOpenChange={onOpenChange}>
        <DialogContent className="sm:max-w-[42rem]">
          <DialogHeader>
            <DialogTitle className="font-serif">Manage Images</DialogTitle>
            <DialogDescription>{describe(images.length)}</DialogDescription>
          </DialogHeader>
          {images.length === 0 ? (
            <p className="py-8 text-center text-muted-foreground">No images yet</p>
          ) : (
            <div className="grid max-h-[60vh] grid-cols-2 gap-3 overflow-y-auto sm:grid-cols-3">
              {images.map((picture, index) => {
                const isSelected = selected === picture.id;
                return (
                  <div
                    key={picture.id}
                    data-testid="manage-image"
                    className={cn("group relative aspect-square overflow-hidden rounded-lg bg-muted", isSelected && "ring-2 ring-primary")}
                    onClick={() => setSelected(isSelected ? null : picture.id)}
                  >
                    <img src={picture.image} alt={`Recipe image ${index + 1}`} className="size-full object-cover" />
                    {index === 0 && !isSelected && (
                      <span className="absolute top-2 left-2 flex items-center gap-1 rounded-full bg-primary px-2 py-0.5 text-xs text-primary-foreground">
                        <StarIcon className="size-3" />
                        Main
                      </span>
                    )}
                    <div
                      className={cn(
                        "absolute inset-0 flex items-center justify-center gap-1.5 bg-black/50 opacity-0 transition-opacity",
                        isSelected ? "opacity-100" : "pointer-events-none [@media(hover:hover)]:group-hover:pointer-events-auto [@media(hover:hover)]:group-hover:opacity-100",
                      )}
                    >
                      <Button type="button" size="icon-sm" variant="secondary" aria-label="Move up (make main)" disabled={index === 0}
                        onClick={(event) => { event.stopPropagation(); move(index, -1); }}>
                        <ArrowUpIcon />
                      </Button>
                      <Button type="button" size="icon-sm" variant="secondary" aria-label="Move down" disabled={index === images.length - 1}
                        onClick={(event) => { event.stopPropagation(); move(index, 1); }}>
                        <ArrowDownIcon />
                      </Button>
                      <Button type="button" size="icon-sm" variant="destructive" aria-label="Delete image"
                        onClick={(event) => { event.stopPropagation(); setConfirming(picture.id); }}>
                        <Trash2Icon />
                      </Button>
                    </div>
                  </div>
                );
              })}
            </div>
          )}
          <Button type="button" variant="outline" onClick={() => void start()}>
            <PlusIcon />
            Add Image
          </Button>
          <input ref={inputRef} type="file" accept="image/*" hidden onChange={onInputChange} data-testid="manage-image-input" />
        </DialogContent>
      </Dialog>
      <AlertDialog open={confirming !== null} onOpenChange={(isOpen) => !isOpen && setConfirming(null)}>
        <AlertDialogContent>
          <AlertDialogHeader>
            <AlertDialogTitle>Delete Image</AlertDialogTitle>
            <AlertDialogDescription>Are you sure you want to delete this image? This action cannot be undone.</AlertDialogDescription>
          </AlertDialogHeader>
          <AlertDialogFooter>
            <AlertDialogCancel>Cancel</AlertDialogCancel>
            <AlertDialogAction
              className={buttonVariants({ variant: "destructive" })}
              onClick={() => {
                if (confirming) deleteImage(confirming);
                setConfirming(null);
                setSelected(null);
              }}
            >
              Delete
            </AlertDialogAction>
          </AlertDialogFooter>
        </AlertDialogContent>
      </AlertDialog>
    </>
  );
}
