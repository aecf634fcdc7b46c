import { sql } from "kysely";
import {
  BooleanFlag,
  id,
  nullOr,
  Number as NumberType,
  RequiredText,
  String as StringType,
  type DbIndexesBuilder,
  type InferType,
} from "../store";

export const ImageId = id("Image");
export type ImageId = InferType<typeof ImageId>;
export const RecipeId = id("Recipe");
export type RecipeId = InferType<typeof RecipeId>;
export const IngredientId = id("Ingredient");
export type IngredientId = InferType<typeof IngredientId>;
export const RecipeTagId = id("RecipeTag");
export type RecipeTagId = InferType<typeof RecipeTagId>;
export const GroceryListId = id("GroceryList");
export type GroceryListId = InferType<typeof GroceryListId>;
export const GroceryItemId = id("GroceryItem");
export type GroceryItemId = InferType<typeof GroceryItemId>;
const IngredientMappingId = id("IngredientMapping");
export type IngredientMappingId = InferType<typeof IngredientMappingId>;
const AisleConfigId = id("AisleConfig");
export type AisleConfigId = InferType<typeof AisleConfigId>;
export const MealPlanId = id("MealPlan");
export type MealPlanId = InferType<typeof MealPlanId>;
export const MealPlanItemId = id("MealPlanItem");
export type MealPlanItemId = InferType<typeof MealPlanItemId>;
export const MenuId = id("Menu");
export type MenuId = InferType<typeof MenuId>;
export const MenuItemId = id("MenuItem");
export type MenuItemId = InferType<typeof MenuItemId>;
export const CollectionId = id("Collection");
export type CollectionId = InferType<typeof CollectionId>;
export const CollectionItemId = id("CollectionItem");
export type CollectionItemId = InferType<typeof CollectionItemId>;
export const CategoryId = id("Category");
export type CategoryId = InferType<typeof CategoryId>;
export const RecipeCategoryId = id("RecipeCategory");
export type RecipeCategoryId = InferType<typeof RecipeCategoryId>;
export const ImportRunId = id("ImportRun");
export type ImportRunId = InferType<typeof ImportRunId>;

// Ids from the store's own rows or the page's address are trusted as they are.
export const asRecipeId = (value: string) => value as RecipeId;
export const asGroceryListId = (value: string) => value as GroceryListId;
export const asGroceryItemId = (value: string) => value as GroceryItemId;
export const asMealPlanId = (value: string) => value as MealPlanId;
export const asMealPlanItemId = (value: string) => value as MealPlanItemId;
export const asMenuId = (value: string) => value as MenuId;
export const asMenuItemId = (value: string) => value as MenuItemId;
export const asCollectionId = (value: string) => value as CollectionId;
export const asIngredientMappingId = (value: string) => value as IngredientMappingId;
export const asCategoryId = (value: string) => value as CategoryId;

export const parseImageId = (value: string): ImageId => ImageId.orThrow(value);
export const parseRecipeTagId = (value: string): RecipeTagId => RecipeTagId.orThrow(value);

const NullableString = nullOr(StringType);

// Column types and order are what stored rows already hold; keep them as they are.
export const databaseSchema = {
  images: {
    id: ImageId,
    relation: RequiredText,
    relationId: RequiredText,
    image: StringType,
    sortOrder: nullOr(NumberType),
  },
  recipes: {
    id: RecipeId,
    title: RequiredText,
    description: NullableString,
    method: StringType,
    rating: NumberType,
    url: NullableString,
    prepTime: NullableString,
    cookTime: NullableString,
    totalTime: NullableString,
    servings: NullableString,
  },
  // `position`: the row's place in the recipe's list; rows stored before it
  // existed have none. See recipeLines.ts.
  ingredients: { id: IngredientId, recipeId: RecipeId, item: RequiredText, position: nullOr(NumberType) },
  recipeTags: { id: RecipeTagId, recipeId: RecipeId, tag: RequiredText, position: nullOr(NumberType) },
  groceryLists: { id: GroceryListId, name: RequiredText, notes: NullableString },
  groceryItems: {
    id: GroceryItemId,
    groceryListId: GroceryListId,
    item: RequiredText,
    normalizedItem: NullableString,
    quantity: NullableString,
    unit: NullableString,
    amount: NullableString,
    aisle: NullableString,
    isChecked: BooleanFlag,
    recipeId: NullableString,
    recipeName: NullableString,
  },
  ingredientMappings: {
    id: IngredientMappingId,
    normalizedName: RequiredText,
    displayName: RequiredText,
    aisle: RequiredText,
  },
  aisleConfigs: { id: AisleConfigId, name: RequiredText, sortOrder: RequiredText },
  mealPlans: {
    id: MealPlanId,
    name: RequiredText,
    startDate: StringType,
    endDate: StringType,
    notes: NullableString,
  },
  mealPlanItems: {
    id: MealPlanItemId,
    mealPlanId: MealPlanId,
    recipeId: RecipeId,
    date: StringType,
    mealType: StringType,
    servings: NullableString,
    notes: NullableString,
  },
  menus: {
    id: MenuId,
    name: RequiredText,
    occasion: NullableString,
    date: NullableString,
    servings: NullableString,
    notes: NullableString,
  },
  menuItems: {
    id: MenuItemId,
    menuId: MenuId,
    recipeId: RecipeId,
    course: StringType,
    servings: NullableString,
    notes: NullableString,
    sortOrder: NullableString,
  },
  collections: {
    id: CollectionId,
    name: RequiredText,
    description: NullableString,
    coverImageId: NullableString,
    isSmart: BooleanFlag,
    smartCriteria: NullableString,
  },
  collectionItems: {
    id: CollectionItemId,
    collectionId: CollectionId,
    recipeId: RecipeId,
    notes: NullableString,
    sortOrder: NullableString,
  },
  categories: {
    id: CategoryId,
    name: RequiredText,
    parentId: NullableString,
    sortOrder: NullableString,
    color: NullableString,
  },
  recipeCategories: { id: RecipeCategoryId, recipeId: RecipeId, categoryId: CategoryId },
  // This device's own note of a file import under way (a name beginning with "_" is
  // never synced). Its count is written in the same batch as each recipe, so it says
  // exactly how many were stored when an import ends before its time; see importRuns.ts.
  _importRuns: { id: ImportRunId, fileName: RequiredText, saved: NumberType, total: NumberType },
} as const;

export type AppSchema = typeof databaseSchema;

/**
 * Every change re-runs the search feed, whose lists are looked up per recipe:
 * without these each lookup reads the whole table, and a large library's
 * every edit would take the worker minutes.
 *
 * Rows are keyed by owner and id, but the page looks them up by id alone (a
 * recipe, a card's pictures, the recipes a write touched), which without an
 * index on the id reads the whole table each time. In the desktop window, once
 * a library with photos outgrows the worker's block cache, every such read
 * fetched most of the file from the host again.
 */
export const databaseIndexes: DbIndexesBuilder = (createIndex) => [
  createIndex("ingredients_recipeId").on("ingredients").columns(["recipeId", "createdAt", "position"]),
  createIndex("recipeTags_recipeId").on("recipeTags").columns(["recipeId", "createdAt", "position"]),
  createIndex("images_relationId").on("images").columns(["relationId", "sortOrder", "createdAt"]),
  // Holds all the search feed asks of a recipe's pictures, so the feed never
  // reads their rows: reaching a row compares keys, and every key compared
  // reads a whole picture. The size test is the index's condition, not one of
  // its columns: a query using an index on an expression still looks up each
  // row in the table. Written with length, not octet_length, which SQLite has
  // only since 3.43: older sqlite3 programs (Debian 12 ships 3.40) must still
  // check and change the file, and both are above 0 for the same values.
  createIndex("images_pictures")
    .on("images")
    .columns(["relationId", "sortOrder", "createdAt", "relation", "isDeleted"])
    .where(sql<boolean>`length("image") > 0`),
  createIndex("recipes_id").on("recipes").columns(["id"]),
  createIndex("ingredients_id").on("ingredients").columns(["id"]),
  createIndex("recipeTags_id").on("recipeTags").columns(["id"]),
  // Also what the recipes a write touched ask of a picture, for the same reason.
  createIndex("images_id").on("images").columns(["id", "relation", "relationId"]),
];
