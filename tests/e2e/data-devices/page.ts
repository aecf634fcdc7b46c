// One device of the application's data: its store, relay setting and
// search index, driven by the browser test through `window.harness`.
import {
  allRecipeSummaries,
  appDatabase,
  asRecipeId,
  createRecipe,
  restoreFromMnemonic,
  searchRecipes,
  startSearchIndexSync,
  updateRecipe,
} from "../../../web/data";

startSearchIndexSync();

const errors: unknown[] = [];
appDatabase.subscribeError(() => errors.push(appDatabase.getError()));

const waitFor = <T>(read: () => T | undefined, ms = 30_000) =>
  new Promise<T>((resolve, reject) => {
    const started = Date.now();
    const poll = () => {
      const value = read();
      if (value !== undefined) resolve(value);
      else if (Date.now() - started > ms) reject(new Error("timed out"));
      else setTimeout(poll, 20);
    };
    poll();
  });

Object.assign(window, {
  harness: {
    owner: async () => {
      const owner = await appDatabase.appOwner;
      return { id: owner.id, mnemonic: owner.mnemonic };
    },
    createRecipe: (title: string) => {
      const id = createRecipe(appDatabase);
      updateRecipe(appDatabase, id, { title });
      return id;
    },
    addPicture: (id: string, image: string) =>
      appDatabase.insert("images", { relation: "recipes", relationId: id, image, sortOrder: 0 }).ok,
    rename: (id: string, title: string) => updateRecipe(appDatabase, asRecipeId(id), { title }),
    /** Waits until a search for the words finds a recipe of exactly that title. */
    waitForRecipe: (title: string) =>
      waitFor(() => searchRecipes({ query: title }).find((summary) => summary.title === title)?.id),
    titles: () => allRecipeSummaries().map((summary) => summary.title).sort(),
    restore: (mnemonic: string) => void restoreFromMnemonic(mnemonic),
    errors: () => errors,
  },
});
