/**
 * The grocery list as the cook sees it: rows whose names match merged into one item
 * with the quantities summed, grouped under aisles in the shop's order.
 */
import { defaultAisles } from "../data";
import {
  formatMergedQuantity, fruitOfPart, groupSimilarItems, mergedFoodName, mergeParsedIngredients, parseIngredientLine,
  readLineAmounts,
} from "../ingredients";
import type { AisleResolver } from "./aisles";

/** One stored item row, as the merged view reads it. */
export interface GroceryItemRow {
  readonly id: string;
  readonly item: string;
  readonly normalizedItem: string | null;
  readonly quantity: string | null;
  readonly unit: string | null;
  readonly amount: string | null;
  readonly aisle: string | null;
  readonly isChecked: boolean;
  readonly recipeId: string | null;
  readonly recipeName: string | null;
}

export interface GroceryItemSource {
  readonly id: string;
  readonly recipeId: string | null;
  readonly recipeName: string | null;
  readonly quantity: string | null;
  /** The row's text: a hand-typed row keeps its amount in it. */
  readonly item: string;
}

export interface AggregatedGroceryItem {
  /** The group's key and the item's identity on screen. */
  readonly normalizedItem: string;
  readonly displayName: string;
  readonly aisle: string;
  readonly totalQuantity: string;
  readonly isChecked: boolean;
  readonly sources: ReadonlyArray<GroceryItemSource>;
}

/**
 * A stored amount is written again in its shortest form, so '0.50' and '0.5' read alike; a
 * shown amount that says more than number and unit ('1 tbsp + 1 tsp', '1 can (19 oz)') is read whole.
 */
const lineOfRow = (row: GroceryItemRow): string => {
  const amount = row.amount ? Number(row.amount) : NaN;
  // 'a pinch of salt' keeps its pinch though no number was stored.
  if (!row.amount && row.unit && /^(?:pinch|dash|handful)$/.test(row.unit)) return `1 ${row.unit} ${row.item}`;
  if (!row.amount || Number.isNaN(amount)) return row.item;
  if (row.quantity && /[+(]/.test(row.quantity)) return `${row.quantity} ${row.item}`;
  return [String(amount), row.unit || null, row.item].filter(Boolean).join(" ");
};

/** The text most names come to; the earliest wins a tie. */
const mostCommonText = (names: ReadonlyArray<string>): string => {
  const counts = new Map<string, number>();
  for (const name of names) counts.set(name, (counts.get(name) ?? 0) + 1);
  let best = names[0]!;
  for (const [text, count] of counts) if (count > counts.get(best)!) best = text;
  return best;
};

/** A typed row's text names the food after its amount ('12 large eggs'); the list shows only the food. */
const shownName = (row: GroceryItemRow): string => {
  if (row.amount) return row.item;
  const fruit = fruitOfPart(row.item);
  if (fruit) return fruit.name;
  const parsed = parseIngredientLine(row.item);
  const hasAmount = parsed.quantity !== undefined || (parsed.unit !== undefined && parsed.unit !== "to-taste");
  return hasAmount && parsed.name ? parsed.name : row.item;
};

/**
 * A row's text under a new name: a typed row keeps its own amount and remarks around the
 * food's name ('12 large eggs' renamed 'Free-range eggs' is '12 Free-range eggs').
 */
export const renamedItemText = (source: Pick<GroceryItemSource, "item" | "quantity">, name: string): string => {
  if (source.quantity !== null) return name;
  const parsed = parseIngredientLine(source.item);
  if (parsed.quantity === undefined && (parsed.unit === undefined || parsed.unit === "to-taste")) return name;
  const at = parsed.name ? source.item.toLowerCase().indexOf(parsed.name.toLowerCase()) : -1;
  if (at !== -1) return source.item.slice(0, at) + name + source.item.slice(at + parsed.name.length);
  const amountEnd = readLineAmounts(source.item)?.measures.at(-1)?.end;
  return amountEnd === undefined ? name : `${source.item.slice(0, amountEnd).trim()} ${name}`;
};

const compareText = (a: string, b: string) => a.localeCompare(b);

/**
 * A row's amount, and the food it names: a hand-typed '2 cups flour' is flour, like a recipe's
 * 'flour' row, and a recipe's 'Piece fresh ginger' is fresh ginger. Rows are matched on that
 * name, since one name merely containing another is no match.
 */
const readRow = (row: GroceryItemRow) => {
  const line = lineOfRow(row);
  // 'Juice of 1 orange' is an orange to buy, never an amount lost beside orange juice.
  const fruit = row.amount ? undefined : fruitOfPart(row.item);
  if (fruit) return { item: fruit.name, row, parsed: fruit };
  const read = parseIngredientLine(line);
  // A unit the tables do not know ('1.5 tl') stays with its amount.
  const parsed = row.unit && read.unit === undefined && read.quantity !== undefined && row.amount ? { ...read, unit: row.unit } : read;
  const food = line === row.item ? parsed : parseIngredientLine(row.item);
  return { item: food.name || row.item, row, parsed };
};

/** Rows are expected in the stored order: by aisle, then by item text. */
export const aggregateGroceryItems = (
  rows: ReadonlyArray<GroceryItemRow>,
  resolveAisle: AisleResolver,
): AggregatedGroceryItem[] => {
  const merged: AggregatedGroceryItem[] = [];
  for (const [key, foods] of groupSimilarItems(rows.map(readRow))) {
    const group = foods.map((food) => food.row);
    const names = group.map(shownName);
    const displayName = mergedFoodName(mostCommonText(names), names);
    merged.push({
      normalizedItem: key,
      displayName,
      aisle: group.find((row) => row.aisle)?.aisle ?? resolveAisle(displayName),
      totalQuantity: formatMergedQuantity(mergeParsedIngredients(foods.map((food) => food.parsed))),
      isChecked: group.every((row) => row.isChecked),
      sources: group.map(({ id, recipeId, recipeName, quantity, item }) => ({ id, recipeId, recipeName, quantity, item })),
    });
  }
  return merged.sort((a, b) => compareText(a.aisle, b.aisle) || compareText(a.displayName, b.displayName));
};

interface GroceryAisleGroups {
  readonly itemsByAisle: ReadonlyMap<string, ReadonlyArray<AggregatedGroceryItem>>;
  /** The shop's aisle order; aisles of the user's own naming come last, as first met. */
  readonly sortedAisles: ReadonlyArray<string>;
  /** Counts are of rows, not of merged items. */
  readonly totalItems: number;
  readonly checkedItems: number;
}

const aisleRank = new Map(defaultAisles.map((aisle, index) => [aisle.name, index]));

export const groupByAisle = (merged: ReadonlyArray<AggregatedGroceryItem>): GroceryAisleGroups => {
  const itemsByAisle = new Map<string, AggregatedGroceryItem[]>();
  let totalItems = 0;
  let checkedItems = 0;
  for (const item of merged) {
    const items = itemsByAisle.get(item.aisle);
    if (items) items.push(item);
    else itemsByAisle.set(item.aisle, [item]);
    totalItems += item.sources.length;
    if (item.isChecked) checkedItems += item.sources.length;
  }
  const rank = (aisle: string) => aisleRank.get(aisle) ?? defaultAisles.length;
  const sortedAisles = [...itemsByAisle.keys()].sort((a, b) => rank(a) - rank(b));
  return { itemsByAisle, sortedAisles, totalItems, checkedItems };
};
