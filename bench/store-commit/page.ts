// Times what a user waits for when saving: from the write on the page to the
// subscribed list of recipes showing it, through the application's store and
// its real tables (recipes, lines, tags, the change log and timestamp index),
// over a library of 1,000 recipes. Each write is one transaction.
import { appDatabase, createRecipe, recipeIdsQuery } from "../../web/data";

const ids = recipeIdsQuery(appDatabase);

const nextCount = (count: number) =>
  new Promise<void>((resolve) => {
    const check = () => {
      if (appDatabase.getQueryRows(ids).length < count) return;
      stop();
      resolve();
    };
    const stop = appDatabase.subscribeQuery(ids)(check);
  });

const words = ["onion", "garlic", "tomato", "basil", "butter", "flour", "lemon", "thyme", "cumin", "rice", "beans", "pepper"];
const method = (n: number) =>
  Array.from({ length: 6 }, (_, p) => `<p>${Array.from({ length: 40 }, (_, w) => words[(n + p + w) % words.length]).join(" ")}.</p>`).join("");

/** A whole recipe as an import or the editor writes it: the recipe, 12 lines and 4 tags. */
const writeWholeRecipe = (n: number) => {
  const created = appDatabase.insert("recipes", {
    title: `Recipe ${String(n).padStart(5, "0")} with ${words[n % words.length]}`,
    method: method(n),
    rating: n % 11,
    servings: "4",
    totalTime: "45 mins",
  });
  if (!created.ok) throw new Error("recipe refused");
  const recipeId = created.value.id;
  for (let i = 0; i < 12; i++)
    appDatabase.insert("ingredients", { recipeId, item: `${i + 1} cups ${words[(n + i) % words.length]}, chopped` });
  for (let i = 0; i < 4; i++) appDatabase.insert("recipeTags", { recipeId, tag: words[(n + i * 3) % words.length]! });
};

const stats = (times: number[]) => {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))]!;
  // The mean as well: some engines round the clock to whole milliseconds.
  return { mean: sorted.reduce((a, b) => a + b, 0) / sorted.length, median: at(0.5), p95: at(0.95), samples: sorted.length };
};

const run = async (library: number, warmUp: number, samples: number) => {
  await appDatabase.loadQuery(ids);
  const keep = appDatabase.subscribeQuery(ids)(() => {});
  let count = appDatabase.getQueryRows(ids).length;
  if (count < library) {
    const seeded = nextCount(library);
    // In tasks of 50 recipes, as an import writes them.
    for (let n = count; n < library; ) {
      for (const end = Math.min(n + 50, library); n < end; n++) writeWholeRecipe(n);
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    await seeded;
    count = appDatabase.getQueryRows(ids).length;
  }
  const time = async (write: () => void) => {
    const shown = nextCount(++count);
    const started = performance.now();
    write();
    await shown;
    return performance.now() - started;
  };
  const oneRow: number[] = [];
  const whole: number[] = [];
  for (let round = 0; round < warmUp + samples; round++) {
    const a = await time(() => createRecipe(appDatabase));
    const b = await time(() => writeWholeRecipe(library + round));
    if (round >= warmUp) {
      oneRow.push(a);
      whole.push(b);
    }
  }
  keep();
  return { oneRow: stats(oneRow), wholeRecipe: stats(whole), library: count };
};

Object.assign(window, { benchCommit: run });
