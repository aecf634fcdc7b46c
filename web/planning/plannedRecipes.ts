import type { ExpressionBuilder } from "kysely";
import { jsonArrayFrom, type QueryTables } from "../store";
import { recipeIngredients, type AppSchema, type RecipeId } from "../data";
import { isGroceryLine } from "../ingredients";
import { rowList } from "./planningStore";

export interface PlannedIngredient {
  readonly item: string;
  readonly id: string;
}

/** A recipe headed for a grocery list, with its ingredient lines. */
export interface PlannedRecipe {
  readonly id: RecipeId;
  readonly title: string;
  /** The day it is planned on; meal plans only. */
  readonly date?: string;
  readonly ingredients: ReadonlyArray<PlannedIngredient>;
}

/** The recipe's live lines that have text, as a sub-list of the row joined with `recipes`. */
export const liveIngredientLines = (eb: ExpressionBuilder<QueryTables<AppSchema>, "recipes">) => jsonArrayFrom(recipeIngredients(eb));

export const toPlannedRecipe = (row: Record<string, unknown>): PlannedRecipe => ({
  id: row["id"] as RecipeId,
  title: (row["title"] as string | null) ?? "Unknown Recipe",
  ...(typeof row["date"] === "string" ? { date: row["date"] } : {}),
  ingredients: rowList<PlannedIngredient>(row["ingredients"]),
});

/** The lines that will go on the list: section headers are not counted, as they are not added. */
export const ingredientLineCount = (recipes: ReadonlyArray<PlannedRecipe>): number =>
  recipes.reduce((sum, recipe) => sum + recipe.ingredients.filter((line) => isGroceryLine(line.item)).length, 0);
