// The application itself, plus a harness that writes categories (the
// settings screen will be the user's way to make them).
import { extendHarness } from "../appTestPage";
import { appDatabase, type CategoryId } from "../../../web/data";

const written = <T>(write: (onComplete: () => void) => T) =>
  new Promise<T>((resolve) => {
    // The write may report completion before it returns its value.
    const made: { value?: T } = {};
    made.value = write(() => resolve(made.value as T));
  });

extendHarness({
  addCategory: (name: string, parentId?: string) =>
    written((onComplete) => {
      const created = appDatabase.insert("categories", { name, parentId: parentId ?? null }, { onComplete });
      if (!created.ok) throw new Error("insert failed");
      return created.value.id as string;
    }),
  deleteCategory: (id: string) =>
    written((onComplete) => void appDatabase.update("categories", { id: id as CategoryId, isDeleted: 1 }, { onComplete })),
});
