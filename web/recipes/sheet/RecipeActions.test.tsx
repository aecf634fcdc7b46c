// @vitest-environment jsdom
import { act, Suspense } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, expect, it } from "vitest";
import type { RecipeDetail } from "../../data";
import { ScreenDialogsProvider, type ScreenDialogs } from "../../screenDialogs";
import { RecipeActions, RecipeActionScreens, useRecipeActionState } from "./RecipeActions";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
});

const never = new Promise<never>(() => {});
/** A dialog still waiting for the store, as the grocery dialog waits for the cook's aisle choices. */
const Waiting = (): never => {
  throw never;
};
const noDialog = () => null;

const Actions = ({ recipe }: { recipe: RecipeDetail }) => {
  const actions = useRecipeActionState(recipe.id);
  return (
    <>
      <RecipeActions recipe={recipe} actions={actions} onDelete={() => {}} />
      <RecipeActionScreens recipe={recipe} actions={actions} />
    </>
  );
};

it("shows the sheet's actions while the grocery dialog, closed, still waits for its rows", () => {
  const dialogs: ScreenDialogs = {
    ImportFromFile: noDialog,
    ImportFromUrl: noDialog,
    ScheduleMeal: noDialog,
    AddToGroceryList: Waiting,
    AddRecipesToGroceryList: noDialog,
    CookMode: noDialog,
  };
  const recipe = { id: "r".repeat(22), title: "Soup", ingredients: [], images: [], tags: [] } as unknown as RecipeDetail;
  const container = document.createElement("div");
  root = createRoot(container);
  act(() =>
    root!.render(
      <ScreenDialogsProvider value={dialogs}>
        <Suspense fallback="the sheet's placeholder">
          <Actions recipe={recipe} />
        </Suspense>
      </ScreenDialogsProvider>,
    ),
  );
  expect(container.textContent).toContain("Cook");
});
