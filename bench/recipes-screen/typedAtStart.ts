// Typing into the recipes screen's search box with real keys right after a
// start on a library written before, while the search index is still being
// built: the benchmark sends the keys (xdotool in the window, the browser's
// own input in Chromium); the page times each key from its keydown until the
// frame showing the answer for the text typed so far has been presented, from
// whichever side answers it (the store while the index is built, then the
// index). `phase` tells the page what is typed next; keys typed faster than
// the answers come are timed from the last key to the last text's answer.
import { appDatabase, getRecipeSummary, recipeTextSearchQuery, searchIndexProgress, type RecipeId } from "../../web/data";
import { cardTitles, nextFrame, searchBox, shownCount, untilShown } from "../../tests/e2e/recipes-app/drive";
import { watchAnswers } from "../screenSearch";

const countLabel = (n: number) => `${n} ${n === 1 ? "recipe" : "recipes"}`;
const now = () => performance.timeOrigin + performance.now();

export interface TypedKey {
  readonly text: string;
  /** When the key went down (wall-clock ms). */
  readonly keyAt: number;
  /** From the key to the frame showing its text's answer; absent when the next key came first. */
  readonly shownMs?: number;
  readonly answeredBy?: "store" | "index";
  readonly indexComplete: boolean;
}

/** The store's answers to the screen's searches, by text: the screen asks as `searchRecipeIdsInStore` does. */
const watchStoreAnswers = () => {
  const answers = new Map<string, string[]>();
  const texts = new Map<string, string>();
  const load = appDatabase.loadQuery;
  Object.assign(appDatabase, {
    loadQuery: (query: string, options?: unknown) => {
      const promise = load(query as never, options as never);
      const text = texts.get(query);
      if (text !== undefined) void promise.then((rows) => answers.set(text, rows.map((row) => String(row["id"]))));
      return promise;
    },
  });
  return { answers, expect: (text: string) => texts.set(recipeTextSearchQuery(appDatabase, text, [], 200), text) };
};

/** The title the screen puts first among these recipes, when the library holds them yet. */
const firstTitle = (ids: ReadonlyArray<string>) =>
  ids
    .map((id) => getRecipeSummary(id as RecipeId)?.title)
    .reduce<string | undefined>((first, title) => (title !== undefined && (first === undefined || title.localeCompare(first) < 0) ? title : first), undefined);

export const watchTypedKeys = (onFocus?: () => void) => {
  const index = watchAnswers().answers;
  const store = watchStoreAnswers();
  /** Who answered `text` as the screen shows it now, if anyone. */
  const shownFor = (text: string): "store" | "index" | undefined => {
    if (searchBox()?.value !== text) return undefined;
    for (const [by, answer] of [["index", index.get(text)], ["store", store.answers.get(text)]] as const) {
      if (!answer || shownCount() !== countLabel(answer.length)) continue;
      const first = firstTitle(answer);
      if (first === undefined || cardTitles()[0] === first) return by;
    }
    return undefined;
  };
  let keys: TypedKey[] = [];
  let lastKeyAt = 0;
  const box = searchBox()!;
  box.addEventListener("focus", () => onFocus?.());
  box.addEventListener("keydown", (event) => {
    if (!event.isTrusted) return;
    lastKeyAt = performance.timeOrigin + event.timeStamp;
  });
  box.addEventListener("input", () => {
    const text = box.value;
    const at = lastKeyAt;
    store.expect(text);
    const key: { -readonly [K in keyof TypedKey]: TypedKey[K] } = { text, keyAt: at, indexComplete: searchIndexProgress().complete };
    keys.push(key);
    void (async () => {
      for (;;) {
        if (box.value !== text) return;
        const by = shownFor(text);
        if (by) {
          // The check ran in a frame's callbacks: the next frame's run once it was presented.
          await nextFrame();
          key.shownMs = now() - at;
          key.answeredBy = by;
          return;
        }
        await nextFrame();
      }
    })();
  });
  return {
    /** The keys typed since the last call, once the last text's answer is shown (or the box was emptied and the library is back). */
    typed: async (finalText: string, libraryLabel: string): Promise<{ keys: TypedKey[]; problem?: string }> => {
      const shown = await untilShown(() => searchBox()?.value === finalText && (finalText === "" ? shownCount() === libraryLabel : keys.at(-1)?.shownMs !== undefined), 120_000).then(
        () => true,
        () => false,
      );
      await nextFrame();
      const typed = keys;
      keys = [];
      return shown ? { keys: typed } : { keys: typed, problem: `not shown within 120 s: the box held "${searchBox()?.value}", the screen ${shownCount()}` };
    },
  };
};
