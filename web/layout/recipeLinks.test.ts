import { describe, expect, it } from "vitest";
import type { CategoryId, RecipeId } from "../data";
import { chooseCategoryTarget, openRecipeTarget } from "./recipeLinks";

const at = (pathname: string, search = "") => ({ pathname, search });

describe("openRecipeTarget", () => {
  it.each([
    [at("/recipes"), "?recipeId=new"],
    [at("/recipes", "?category=c&q=soup"), "?category=c&q=soup&recipeId=new"],
    [at("/recipes", "?recipeId=old"), "?recipeId=new"],
    [at("/groceries", "?listId=l"), "?recipeId=new"],
  ])("from %o", (current, search) =>
    expect(openRecipeTarget(current, "new" as RecipeId)).toEqual({ pathname: "/recipes", search }),
  );
});

describe("chooseCategoryTarget", () => {
  it.each([
    ["sets it on the recipes", at("/recipes", "?q=soup"), "?q=soup&category=c"],
    ["replaces another", at("/recipes", "?category=d&q=soup"), "?category=c&q=soup"],
    ["removes the active one, keeping the rest", at("/recipes", "?category=c&recipeId=r"), "?recipeId=r"],
    ["removes the only value", at("/recipes", "?category=c"), ""],
    ["opens the recipes from elsewhere", at("/menus", "?category=c"), "?category=c"],
  ])("%s", (_, current, search) =>
    expect(chooseCategoryTarget(current, "c" as CategoryId)).toEqual({ pathname: "/recipes", search }),
  );
});
