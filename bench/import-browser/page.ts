// The application page importing a generated export archive through its own
// engine and worker, while the recipes screen shows the library filling up;
// the page's event loop is watched for the longest stretch it could not run.
import "../../web/main";
import { gzipSync, strToU8, zipSync, type Zippable } from "fflate";
import { sql } from "kysely";
import { allRecipeSummaries, appDatabase } from "../../web/data";
import { runFileImport } from "../../web/import";
import { watchBlocking } from "../pageTiming";

const until = async (done: () => boolean, ms = 600_000) => {
  const started = performance.now();
  while (!done()) {
    if (performance.now() - started > ms) throw new Error("timed out");
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
};

/** A camera-like JPEG of about `bytes` bytes: a gradient with grain, 1600 x 1200. */
const makePhoto = (bytes: number): string => {
  const canvas = document.createElement("canvas");
  canvas.width = 1600;
  canvas.height = 1200;
  const context = canvas.getContext("2d")!;
  const gradient = context.createLinearGradient(0, 0, 1600, 1200);
  gradient.addColorStop(0, "#e8c547");
  gradient.addColorStop(1, "#8b5d5d");
  context.fillStyle = gradient;
  context.fillRect(0, 0, 1600, 1200);
  const image = context.getImageData(0, 0, 1600, 1200);
  for (let i = 0; i < image.data.length; i += 4) {
    const grain = (Math.random() - 0.5) * 24;
    for (let c = 0; c < 3; c++) image.data[i + c] = image.data[i + c]! + grain;
  }
  context.putImageData(image, 0, 0);
  let low = 0.05;
  let high = 0.95;
  let best = "";
  for (let step = 0; step < 8; step++) {
    const quality = (low + high) / 2;
    best = canvas.toDataURL("image/jpeg", quality).split(",")[1]!;
    if ((best.length * 3) / 4 > bytes) high = quality;
    else low = quality;
  }
  return best;
};

/**
 * How many imported recipes the database holds, with a live picture when
 * photos were imported, asked through the store as any screen asks. Each
 * round's number is a parameter of its own, so the store never answers from
 * the page's copy of an earlier round.
 */
let round = 0;
const storedRecipes = async (withPicture: boolean): Promise<number> => {
  const query = appDatabase.createQuery((q) => {
    let recipes = q
      .selectFrom("recipes")
      .select(sql<number>`count(*)`.as("stored"))
      .where("recipes.title", "like", "Imported recipe %")
      .where("recipes.isDeleted", "is not", 1)
      .where(sql<boolean>`${++round} > 0`);
    if (withPicture)
      recipes = recipes.where((eb) =>
        eb.exists(
          eb
            .selectFrom("images")
            .select("images.id")
            .where("images.relation", "=", "recipes")
            .whereRef("images.relationId", "=", "recipes.id")
            .where("images.isDeleted", "is not", 1),
        ),
      );
    return recipes;
  });
  const rows = await appDatabase.loadQuery(query);
  return Number(rows[0]?.["stored"] ?? 0);
};

const benchImport = async (count: number, photoBytes: number) => {
  const photo = photoBytes > 0 ? makePhoto(photoBytes) : "";
  const files: Zippable = {};
  for (let i = 0; i < count; i++) {
    const recipe = {
      uid: `R${i}`,
      name: `Imported recipe ${String(i).padStart(4, "0")}`,
      rating: i % 6,
      categories: ["Dinner", `Group ${i % 12}`],
      ingredients: "2 cups flour\n1 tsp salt\n**For the topping**\n3 tomatoes, sliced\n2 tbsp olive oil",
      directions: "Preheat the oven to 220 C.\n1. Mix the flour and salt.\n2. Knead for 10 minutes.\nBake for 25 minutes.",
      prep_time: "20 min",
      cook_time: "25 min",
      ...(photoBytes > 0 ? { photo_data: photo } : {}),
    };
    files[`Recipe ${i}.paprikarecipe`] = gzipSync(strToU8(JSON.stringify(recipe)), { level: 1 });
  }
  const archive = zipSync(files, { level: 0 });
  const archiveMB = Math.round(archive.byteLength / 1024 / 1024);

  await until(() => document.querySelector('[data-slot="recipes-page"]') !== null);
  const stop = watchBlocking();
  let reports = 0;
  let lastReport = performance.now();
  let longestReportGap = 0;
  const started = performance.now();
  // The database counted about twice a second until it holds every recipe,
  // beside the import and independent of its promise.
  let storedMs: number | null = null;
  let storedCount = 0;
  let counting = true;
  // How long the count's own answers took: the count lags the import by at least that.
  let countRounds = 0;
  let longestCountMs = 0;
  let lastCountMs = 0;
  const counted = (async () => {
    while (counting) {
      const asked = performance.now();
      storedCount = await storedRecipes(photoBytes > 0);
      lastCountMs = performance.now() - asked;
      longestCountMs = Math.max(longestCountMs, lastCountMs);
      countRounds++;
      if (storedCount >= count) {
        storedMs = performance.now() - started;
        return;
      }
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
  })();
  const result = await runFileImport(
    { name: "bench.paprikarecipes", arrayBuffer: archive.buffer as ArrayBuffer, size: archive.byteLength, type: "" },
    {
      onProgress: () => {
        const now = performance.now();
        longestReportGap = Math.max(longestReportGap, now - lastReport);
        lastReport = now;
        reports++;
      },
    },
  );
  const importMs = performance.now() - started;
  // The library and the database follow the import; how long until they hold every recipe with its picture, up to two minutes more.
  const shown = () => allRecipeSummaries().filter((summary) => photoBytes === 0 || summary.pictureIds.length > 0).length;
  let shownMs: number | null = null;
  try {
    await until(() => shown() >= count, 120_000);
    shownMs = performance.now() - started;
  } catch {
    // Reported as the number shown by then.
  }
  try {
    await until(() => storedMs !== null, Math.max(0, 120_000 - (performance.now() - started - importMs)));
  } catch {
    // Reported as the number stored by then.
  }
  counting = false;
  await counted;
  // The same count asked of the store once nothing else waits in it: what the count itself costs.
  const idleCounts: number[] = [];
  for (let i = 0; i < 3; i++) {
    const asked = performance.now();
    await storedRecipes(photoBytes > 0);
    idleCounts.push(performance.now() - asked);
  }
  const idleCountMs = idleCounts.sort((a, b) => a - b)[1]!;
  return {
    count,
    photoKB: Math.round((photo.length * 3) / 4 / 1024),
    archiveMB,
    imported: result.imported,
    failed: result.failed,
    importMs,
    storedMs,
    stored: storedCount,
    shownMs,
    shownWithPicture: shown(),
    blockMs: stop(),
    reports,
    longestReportGap,
    countRounds,
    longestCountMs,
    lastCountMs,
    idleCountMs,
  };
};

Object.assign(window, { benchImport });
