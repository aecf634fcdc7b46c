/** Writes of picture rows; the hooks bind them to `appDatabase`. */
import { parseImageId, type AppDatabase, type ImageId } from "../../data";
import { RequiredText, String as StringType, type UpdateValues } from "../../store";
import type { AppSchema } from "../../data";

type ImageStore = Pick<AppDatabase, "insert" | "update">;

export type ImageChanges = Omit<UpdateValues<AppSchema, "images">, "id">;

export const createImage = (
  db: ImageStore,
  relation: string,
  relationId: string,
  image: string,
  sortOrder = 0,
): ImageId => {
  if (!RequiredText.is(relation) || !RequiredText.is(relationId) || !StringType.is(image)) throw new Error("Invalid image data");
  const created = db.insert("images", { relation, relationId, image, sortOrder });
  if (!created.ok) throw new Error("Failed to create image");
  return created.value.id as ImageId;
};

export const updateImage = (db: ImageStore, id: string, changes: ImageChanges): void => {
  db.update("images", { ...changes, id: parseImageId(id) } as UpdateValues<AppSchema, "images">);
};

export const deleteImage = (db: ImageStore, id: string): void => updateImage(db, id, { isDeleted: 1 });
