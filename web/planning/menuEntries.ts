import { menuCourses, type MenuId, type MenuItemId, type RecipeId } from "../data";

export interface MenuSummary {
  readonly id: MenuId;
  readonly name: string;
  readonly occasion: string | null;
  readonly itemCount: number;
}

export interface MenuRecipeEntry {
  readonly id: MenuItemId;
  readonly recipeId: RecipeId;
  readonly recipeTitle: string;
  readonly recipeImage?: string;
}

/** Every course of `menuCourses`, empty ones too, and any other course an item carries. */
export type MenuItemsByCourse = ReadonlyMap<string, ReadonlyArray<MenuRecipeEntry>>;

export const toMenuSummary = (row: Record<string, unknown>): MenuSummary => ({
  id: row["id"] as MenuId,
  name: row["name"] as string,
  occasion: (row["occasion"] as string | null) ?? null,
  itemCount: Number(row["itemCount"] ?? 0),
});

export const toMenuItemsByCourse = (rows: ReadonlyArray<Record<string, unknown>>): MenuItemsByCourse => {
  const byCourse = new Map<string, MenuRecipeEntry[]>(menuCourses.map((course) => [course, []]));
  for (const row of rows) {
    const course = row["course"] as string;
    const image = row["recipeImage"];
    const entry: MenuRecipeEntry = {
      id: row["id"] as MenuItemId,
      recipeId: row["recipeId"] as RecipeId,
      recipeTitle: (row["recipeTitle"] as string | null) ?? "Unknown Recipe",
      ...(typeof image === "string" && image !== "" ? { recipeImage: image } : {}),
    };
    const list = byCourse.get(course);
    if (list) list.push(entry);
    else byCourse.set(course, [entry]);
  }
  return byCourse;
};

export const menuEntryCount = (byCourse: MenuItemsByCourse): number =>
  [...byCourse.values()].reduce((sum, list) => sum + list.length, 0);

