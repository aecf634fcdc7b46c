import { useCallback, useRef, type ChangeEvent } from "react";
import { toast } from "sonner";
import type { RecipeId } from "../../data";
import { useCreateImage } from "./hooks";
import { pickImageFile, type PickedFile } from "../../pictures";
import { pictureForUpload } from "../../pictures";
import { isDesktopShell } from "../../shell";

const uploadFailedMessage = "Failed to upload image. The file may be too large or in an unsupported format.";

const asBrowserFile = (picked: PickedFile): File => new File([picked.arrayBuffer], "image", { type: picked.type || "image/jpeg" });

/**
 * Uploading one picture to a recipe: the native dialog inside the desktop
 * shell, else the control's own file input (`inputRef`, `onInputChange`).
 */
export const useUploadPicture = (recipeId: RecipeId, sortOrder: () => number) => {
  const createImage = useCreateImage("recipes");
  const inputRef = useRef<HTMLInputElement>(null);

  const upload = useCallback(
    async (file: Blob) => {
      try {
        createImage(recipeId, await pictureForUpload(file), sortOrder());
      } catch {
        toast.error(uploadFailedMessage);
      }
    },
    [createImage, recipeId, sortOrder],
  );

  const start = useCallback(async () => {
    if (!isDesktopShell()) {
      inputRef.current?.click();
      return;
    }
    const picked = await pickImageFile();
    if (picked) await upload(asBrowserFile(picked));
  }, [upload]);

  const onInputChange = useCallback(
    (event: ChangeEvent<HTMLInputElement>) => {
      const file = event.target.files?.[0];
      // Lets the same file be chosen again.
      event.target.value = "";
      if (file) void upload(file);
    },
    [upload],
  );

  return { start, inputRef, onInputChange };
};
