import { lazy, type ReactNode } from "react";
import { Navigate, Route, Routes } from "react-router";
import { ErrorBoundary } from "../errors";
import { PageLayout } from "../layout";
import { CookMode } from "../cook";
import { AddRecipesToGroceryListDialog, AddToGroceryListDialog } from "../grocery";
import { RecipesRoute } from "../recipes";
import { ScreenDialogsProvider, type ScreenDialogs } from "../screenDialogs";
import { SettingsPage } from "../settings";
import { RestoreLastRoute } from "./RestoreLastRoute";

// Screens other than the first one load when they are opened.
const GroceriesPage = lazy(() => import("../grocery").then((module) => ({ default: module.GroceriesPage })));
const MagazinesPage = lazy(() => import("../magazines").then((module) => ({ default: module.MagazinesPage })));
// The importer (its worker, extraction and Markdown) loads when its page opens.
const ImportPage = lazy(() => import("../import").then((module) => ({ default: module.ImportPage })));
const MealPlansPage = lazy(() => import("../planning").then((module) => ({ default: module.MealPlansPage })));
const MenusPage = lazy(() => import("../planning").then((module) => ({ default: module.MenusPage })));

// What one screen opens of another's. The importer and the planner load when first opened;
// the grocery dialogs and cook mode come with the recipe sheet, which opens on the first screen.
const screenDialogs: ScreenDialogs = {
  ImportFromFile: lazy(() => import("../import").then((module) => ({ default: module.ImportRecipesDialog }))),
  ImportFromUrl: lazy(() => import("../import").then((module) => ({ default: module.ImportFromUrlDialog }))),
  ScheduleMeal: lazy(() => import("../planning").then((module) => ({ default: module.ScheduleMealDialog }))),
  AddToGroceryList: AddToGroceryListDialog,
  AddRecipesToGroceryList: AddRecipesToGroceryListDialog,
  CookMode,
};

/** A screen in the frame; its boundary is keyed by path so leaving a failed screen clears it. */
const Screen = ({ path, children }: { readonly path: string; readonly children?: ReactNode }) => (
  <PageLayout>
    <ErrorBoundary key={path} level="page">
      {children}
    </ErrorBoundary>
  </PageLayout>
);

export const AppRoutes = () => (
  <ScreenDialogsProvider value={screenDialogs}>
    <Routes>
      <Route path="/recipes" element={<RecipesRoute />} />
      <Route path="/groceries" element={<Screen path="/groceries"><GroceriesPage /></Screen>} />
      <Route path="/mealplans" element={<Screen path="/mealplans"><MealPlansPage /></Screen>} />
      <Route path="/menus" element={<Screen path="/menus"><MenusPage /></Screen>} />
      <Route path="/magazines" element={<Screen path="/magazines"><MagazinesPage /></Screen>} />
      <Route path="/settings" element={<Screen path="/settings"><SettingsPage /></Screen>} />
      <Route path="/import" element={<ImportPage />} />
      <Route path="/sync" element={<Navigate to="/settings" replace />} />
      <Route path="*" element={<RestoreLastRoute />} />
    </Routes>
  </ScreenDialogsProvider>
);
