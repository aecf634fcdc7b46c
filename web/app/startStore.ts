// What starts the store, imported by the page's entry before anything of the
// screens: it names each module it needs rather than a folder's index, so
// that none of React or the screens loads before the database worker is made.
import { appDatabase } from "../data/appDatabase";
import { startSearchIndexSync } from "../data/recipeSearch";
import { carryOverStrayRows } from "../data/strayRows";
import { loadRecipesScreenQueries } from "../recipes/firstQueries";
import { installSaveBeforeLeaving } from "./saveBeforeLeaving";
import { installStoreRestart } from "./storeConnectionLost";

export const startStore = (): void => {
  installSaveBeforeLeaving();
  installStoreRestart();
  loadRecipesScreenQueries();
  const libraryLoaded = startSearchIndexSync();
  // After what the first screen needs: rows an earlier page left under an owner it had lost.
  void libraryLoaded
    .then(() => carryOverStrayRows(appDatabase))
    .catch((error) => console.error("Carrying over stray rows failed:", error));
};
