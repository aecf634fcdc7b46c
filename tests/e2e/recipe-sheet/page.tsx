// The recipe sheet on its own, over the application's store: opened by the
// `recipeId` query as the recipes screen does, driven by the browser tests
// and the benchmark through `window.harness`.
import "../../../web/styles/globals.css";
import { createRoot } from "react-dom/client";
import { Suspense, useEffect } from "react";
import { BrowserRouter, useNavigate, useSearchParams } from "react-router";
import { Toaster } from "sonner";
import { appDatabase, asRecipeId, createRecipe, recipeDetailQuery, startSearchIndexSync, toRecipeDetail, updateRecipe, useRecipeIds } from "../../../web/data";
import { DarvoProvider } from "../../../web/store/react";
import { RecipeSheet } from "../../../web/recipes";
import { ScreenDialogsProvider, type ScreenDialogs } from "../../../web/screenDialogs";
import { TooltipProvider } from "../../../web/ui";
import { sanitizeMethodHtml } from "../../../web/method";
import { isDesktopShell } from "../../../web/shell";

startSearchIndexSync();

let navigate: ((to: string) => void) | null = null;

// The sheet alone: the dialogs it opens of other screens are left out.
const none = () => null;
const noDialogs: ScreenDialogs = {
  ImportFromFile: none, ImportFromUrl: none, ScheduleMeal: none, AddToGroceryList: none, AddRecipesToGroceryList: none, CookMode: none,
};

function Host() {
  const [params] = useSearchParams();
  const ids = useRecipeIds();
  const go = useNavigate();
  useEffect(() => {
    navigate = (to) => go(to);
  }, [go]);
  const recipeId = params.get("recipeId");
  return recipeId ? (
    <ScreenDialogsProvider value={noDialogs}>
      <RecipeSheet key={recipeId} recipeId={asRecipeId(recipeId)} allRecipes={ids} />
    </ScreenDialogsProvider>
  ) : null;
}

createRoot(document.getElementById("root")!).render(
  <DarvoProvider value={appDatabase}>
    <TooltipProvider delayDuration={0}>
      <BrowserRouter>
        <Suspense fallback={null}>
          <Host />
        </Suspense>
      </BrowserRouter>
      <Toaster position="bottom-right" />
    </TooltipProvider>
  </DarvoProvider>,
);

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

const jpeg = (width: number, height: number, hue: number): string => {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d")!;
  const gradient = context.createLinearGradient(0, 0, width, height);
  gradient.addColorStop(0, `hsl(${hue} 60% 55%)`);
  gradient.addColorStop(1, `hsl(${hue + 40} 50% 35%)`);
  context.fillStyle = gradient;
  context.fillRect(0, 0, width, height);
  for (let i = 0; i < 400; i++) {
    context.fillStyle = `hsl(${(hue + i * 7) % 360} 50% ${30 + (i % 40)}%)`;
    context.fillRect((i * 97) % width, (i * 53) % height, 40, 40);
  }
  return canvas.toDataURL("image/jpeg", 0.82);
};

const words = ["stir", "the", "onions", "gently", "until", "golden", "then", "add", "garlic", "and", "simmer", "slowly"];

/** A recipe of 60 lines, 4 pictures and a method of 5,000 words in paragraphs of 50. */
const seedBigRecipe = async (): Promise<string> => {
  const id = createRecipe(appDatabase);
  const paragraphs: string[] = [];
  for (let p = 0; p < 100; p++) paragraphs.push(`<p>${Array.from({ length: 50 }, (_, w) => words[(p + w) % words.length]).join(" ")}.</p>`);
  updateRecipe(appDatabase, id, {
    title: "Slow-cooked feast for a crowd",
    description: "Everything at once.",
    method: paragraphs.join(""),
    servings: "12",
    prepTime: "45 mins",
    cookTime: "3 hours",
    totalTime: "3 hours 45 mins",
    url: "https://example.org/feast",
  });
  for (let i = 0; i < 60; i++) appDatabase.insert("ingredients", { recipeId: id, item: `${i + 1} cups ingredient number ${i + 1}, chopped` });
  for (let i = 0; i < 4; i++) appDatabase.insert("images", { relation: "recipes", relationId: id, image: jpeg(1920, 1440, i * 80), sortOrder: i });
  await detailWhen(id, (detail) => detail !== null && detail.ingredients.length === 60 && detail.images.length === 4);
  return id;
};

const detail = async (id: string) => toRecipeDetail((await appDatabase.loadQuery(recipeDetailQuery(appDatabase, asRecipeId(id))))[0]);

const detailWhen = async (id: string, ready: (value: Awaited<ReturnType<typeof detail>>) => boolean) => {
  for (let i = 0; i < 500; i++) {
    const value = await detail(id);
    if (ready(value)) return value;
    await sleep(20);
  }
  throw new Error("the recipe never reached the expected state");
};

/** The sheet's fields are there: title, ingredient lines and the method's text. */
const fieldsReady = () => {
  const title = document.querySelector<HTMLTextAreaElement>('textarea[aria-label="Recipe Title"]');
  const method = document.querySelector(".method-editor .ProseMirror p");
  return Boolean(title?.value && method?.textContent && document.querySelector("li"));
};

const routerReady = async () => {
  while (!navigate) await sleep(20);
};

/** One open's steps, in milliseconds from the navigation that opens the sheet. */
export interface OpenSteps {
  /** As the application shows it (sliding in), or the other way (in place). */
  readonly asTheApp: boolean;
  /** The sheet slid in and the overlay faded in. */
  readonly motion: boolean;
  /** The recipe's rows arrived from the store (the sheet asks for them as it opens; asking here as well joins that request). */
  readonly rows: number;
  /** React's commit put the title in the document: the render, the editor's build in it, the commit. */
  readonly committed: number;
  /** The first frame's callbacks after the commit: style, layout and paint of it follow. */
  readonly firstFrame: number;
  /** The task after that frame: every field shown. */
  readonly shown: number;
  /** The slide's end (its animation finished), or `shown` without it. */
  readonly settled: number;
  /** Frames between the navigation and `settled`, and the longest gap between two of them. */
  readonly frames: number;
  readonly longestFrameGap: number;
}

const motionOff = Object.assign(document.createElement("style"), {
  textContent: '[data-slot="sheet-content"], [data-slot="sheet-overlay"] { animation: none !important; }',
});
const inWindow = isDesktopShell();

const openAndWait = async (id: string, asTheApp: boolean): Promise<OpenSteps> => {
  await routerReady();
  const motion = asTheApp;
  document.body.classList.toggle("desktop-shell", inWindow);
  if (motion) motionOff.remove();
  else document.head.append(motionOff);
  let committed = 0;
  const started = performance.now();
  // Runs as a microtask right after the task that changed the document, so after React's commit.
  const observer = new MutationObserver(() => {
    if (!committed && fieldsReady()) committed = performance.now() - started;
  });
  observer.observe(document.body, { childList: true, subtree: true });
  navigate!(`?recipeId=${id}`);
  let rows = 0;
  void appDatabase.loadQuery(recipeDetailQuery(appDatabase, asRecipeId(id))).then(() => (rows = performance.now() - started));
  const frameTimes: number[] = [];
  while (!fieldsReady()) frameTimes.push(await new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now()))));
  observer.disconnect();
  const firstFrame = (frameTimes.at(-1) ?? performance.now()) - started;
  // Up to the frame that shows them.
  await frame();
  const shown = performance.now() - started;
  const content = document.querySelector('[data-slot="sheet-content"]')!;
  while (content.getAnimations().some((animation) => animation.playState === "running"))
    frameTimes.push(await new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now()))));
  const settled = motion ? performance.now() - started : shown;
  const gaps = frameTimes.map((time, i) => time - (frameTimes[i - 1] ?? started));
  return { asTheApp, motion, rows, committed: committed || firstFrame, firstFrame, shown, settled, frames: frameTimes.length, longestFrameGap: Math.max(...gaps) };
};

/** Median milliseconds to build the method's editor on its own (outside React), as the sheet does. */
const editorBuildMs = async (html: string, times: number): Promise<number> => {
  // Loaded here, after the opens, so the first open still loads the editor's code itself.
  const [{ Editor }, { default: StarterKit }] = await Promise.all([import("@tiptap/react"), import("@tiptap/starter-kit")]);
  const content = sanitizeMethodHtml(html);
  const spent: number[] = [];
  for (let i = 0; i < times; i++) {
    const started = performance.now();
    const editor = new Editor({ extensions: [StarterKit.configure({ link: false, underline: false })], content });
    spent.push(performance.now() - started);
    editor.destroy();
  }
  return spent.sort((a, b) => a - b)[Math.floor(times / 2)]!;
};

const closeSheet = async () => {
  navigate!("?");
  while (document.querySelector('[data-slot="sheet-content"]')) await sleep(20);
};

Object.assign(window, {
  harness: {
    createRecipe: (title?: string, method?: string) => {
      const id = createRecipe(appDatabase);
      if (title !== undefined || method !== undefined) updateRecipe(appDatabase, id, { ...(title ? { title } : {}), ...(method ? { method } : {}) });
      return id;
    },
    open: async (id: string) => {
      await routerReady();
      navigate!(`?recipeId=${id}`);
    },
    detail,
  },
  /**
   * Opens the sheet of a big recipe 1 + 2 × `runs` times: the first also loads
   * the editor's code; then alternately as the application shows the sheet in
   * this engine and the other way (with or without the slide).
   */
  benchRecipeSheet: async (runs: number) => {
    const id = await seedBigRecipe();
    const opens: OpenSteps[] = [];
    for (let i = 0; i < 1 + 2 * runs; i++) {
      opens.push(await openAndWait(id, i % 2 === 0));
      await closeSheet();
      await sleep(100);
    }
    return { opens, editorBuild: await editorBuildMs((await detail(id))!.method, 9) };
  },
});
