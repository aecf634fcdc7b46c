/**
 * Writing grocery lists and items. Every write goes through the store, which checks it;
 * the texts named in the errors are what the screens and their tests see.
 */
import { RequiredText, String as StringType, type DarvoInstance } from "../store";
import { GroceryListId, asGroceryItemId, asGroceryListId, checkedUpdate, type AppSchema, type GroceryItemId } from "../data";
import {
  isGroceryLine, normalizeIngredientName, parseIngredientLine, parseLineFoods, writtenPieces, type ParsedIngredient,
} from "../ingredients";
import type { AisleResolver } from "./aisles";
import { groceryItemIdsQuery, groceryListIdsQuery } from "./groceryQueries";

export type GroceryStore = Pick<DarvoInstance<AppSchema>, "insert" | "update" | "createQuery" | "loadQuery">;

const defaultGroceryListName = "Groceries";

export const createGroceryList = (db: GroceryStore, name: string, notes?: string): GroceryListId => {
  if (!RequiredText.from(name).ok) throw new Error("Invalid grocery list name");
  const storedNotes = notes !== undefined && StringType.from(notes).ok ? notes : null;
  const created = db.insert("groceryLists", { name, notes: storedNotes });
  if (!created.ok) throw new Error("Failed to create grocery list");
  return asGroceryListId(created.value.id);
};

export const deleteGroceryList = (db: GroceryStore, listId: GroceryListId): void => {
  db.update("groceryLists", { id: listId, isDeleted: 1 });
};

const checkListId = (listId: string): GroceryListId => {
  if (!GroceryListId.from(listId).ok) throw new Error("Invalid grocery list ID");
  return listId as GroceryListId;
};

/** A hand-typed item keeps its whole text; only its aisle comes from the parsed name. */
export const addGroceryItem = (
  db: GroceryStore,
  resolveAisle: AisleResolver,
  listId: string,
  item: string,
  quantity?: string,
  aisle?: string,
  recipeId?: string,
): GroceryItemId => {
  if (!RequiredText.from(item).ok) throw new Error("Invalid grocery item");
  const groceryListId = checkListId(listId);
  const parsedName = parseIngredientLine(item).name;
  const created = db.insert("groceryItems", {
    groceryListId,
    item,
    quantity: quantity ?? null,
    aisle: aisle ? aisle : resolveAisle(parsedName || item),
    isChecked: 0,
    recipeId: recipeId ?? null,
  });
  if (!created.ok) throw new Error("Failed to add grocery item");
  return asGroceryItemId(created.value.id);
};

export interface IngredientLine {
  readonly item: string;
}

/** The lines of a recipe that go on a grocery list: section headers such as 'For the batter:' do not. */
export const groceryLines = <T extends IngredientLine>(ingredients: ReadonlyArray<T>): T[] =>
  ingredients.filter((line) => isGroceryLine(line.item));

/**
 * The amount a row shows: number and unit ('0.5 cup'), or, where one number would hide what to
 * buy, the amounts as the line adds them ('1 tbsp + 1 tsp') or a can with its size ('1 can (19 oz)').
 */
const rowQuantityText = (parsed: ParsedIngredient): string | null => {
  if (parsed.quantity === undefined) return null;
  const pieces = writtenPieces(parsed.original);
  if (!pieces) return parsed.unit ? `${parsed.quantity} ${parsed.unit}` : String(parsed.quantity);
  return pieces
    .map(({ quantity, unit, size }) => [String(quantity), unit, size === undefined ? undefined : `(${size})`].filter(Boolean).join(" "))
    .join(" + ");
};

/**
 * One row per food of each line (a label line such as 'To serve: tofu, almonds and scallions'
 * names several), all in this task so they arrive together; merging happens only in the view.
 */
export const addRecipeIngredientsToList = (
  db: GroceryStore,
  resolveAisle: AisleResolver,
  listId: string,
  recipeId: string,
  recipeName: string,
  ingredients: ReadonlyArray<IngredientLine>,
): void => {
  const groceryListId = checkListId(listId);
  for (const parsed of groceryLines(ingredients).flatMap(({ item }) => parseLineFoods(item))) {
    const name = parsed.name || parsed.original;
    if (!RequiredText.from(name).ok) continue;
    const amount = parsed.quantity === undefined ? null : String(parsed.quantity);
    db.insert("groceryItems", {
      groceryListId,
      item: name,
      normalizedItem: normalizeIngredientName(name),
      quantity: rowQuantityText(parsed),
      unit: parsed.unit ?? null,
      amount,
      aisle: resolveAisle(name),
      isChecked: 0,
      recipeId,
      recipeName,
    });
  }
};

export interface GroceryItemChanges {
  readonly item?: string;
  readonly quantity?: string | null;
  readonly aisle?: string | null;
  readonly recipeId?: string | null;
  readonly isChecked?: boolean;
}

/** A change the store would refuse (a name over its limit) is not sent. */
export const updateGroceryItem = (db: GroceryStore, itemId: GroceryItemId, changes: GroceryItemChanges): void => {
  const { isChecked, ...texts } = changes;
  checkedUpdate(db, "groceryItems", {
    id: itemId,
    ...texts,
    ...(isChecked === undefined ? {} : { isChecked: isChecked ? 1 : 0 }),
  });
};

export const setGroceryItemsChecked = (db: GroceryStore, itemIds: ReadonlyArray<GroceryItemId>, ticked: boolean): void => {
  for (const id of itemIds) db.update("groceryItems", { id, isChecked: ticked ? 1 : 0 });
};

export const deleteGroceryItems = (db: GroceryStore, itemIds: ReadonlyArray<GroceryItemId>): void => {
  for (const id of itemIds) db.update("groceryItems", { id, isDeleted: 1 });
};

/**
 * Clears every item, or only the ticked ones; the ids are read once, then written in one
 * task. Gives back how many went and a way to put exactly those back.
 */
export const clearGroceryItems = async (
  db: GroceryStore,
  listId: GroceryListId,
  checkedOnly: boolean,
): Promise<{ readonly cleared: number; readonly undo: () => void }> => {
  const rows = await db.loadQuery(groceryItemIdsQuery(db, listId, checkedOnly));
  const ids = rows.map((row) => asGroceryItemId(row["id"] as string));
  deleteGroceryItems(db, ids);
  return { cleared: ids.length, undo: () => ids.forEach((id) => db.update("groceryItems", { id, isDeleted: 0 })) };
};

// Two pages of one device share one store: the lock makes the second page wait until the
// first page's list is written, so it finds that list instead of adding another.
const defaultListLock = "morvel-default-grocery-list";

/** Makes a "Groceries" list when there is none. */
export const ensureDefaultGroceryList = async (db: GroceryStore, locks: Pick<LockManager, "request">): Promise<void> => {
  await locks.request(defaultListLock, async () => {
    const lists = await db.loadQuery(groceryListIdsQuery(db));
    if (lists.length > 0) return;
    createGroceryList(db, defaultGroceryListName);
    // Answered after the insert is stored, so the lock is held until then.
    await db.loadQuery(groceryListIdsQuery(db));
  });
};
