import type { ExtractedRecipe } from "../extraction/extractedRecipe";

const readyIntervalMs = 200;
const extensionWaitMs = 5000;

type Fields = Record<string, unknown>;

const isText = (value: unknown): value is string => typeof value === "string";
const isTextList = (value: unknown): value is string[] => Array.isArray(value) && value.every(isText);
const optionalText = (value: unknown) => value === undefined || value === null || isText(value);

// Picture addresses the page may load: the web, or an inline picture. Nothing of the page's own origin or files.
const isPictureAddress = (address: string) => /^(https?:\/\/|data:image\/)/i.test(address);

/**
 * A recipe posted by an extension is outside input: it is taken only in the shape an
 * extracted recipe has, with picture addresses the page may fetch. Its method HTML is
 * cleaned when stored.
 */
export const parseExtensionRecipe = (value: unknown): ExtractedRecipe | undefined => {
  if (typeof value !== "object" || value === null) return undefined;
  const recipe = value as Fields;
  const { title, ingredients, categories, images, instructions, rating } = recipe;
  if (!isText(title) || !isTextList(ingredients) || !isTextList(categories) || !isTextList(images)) return undefined;
  if (!optionalText(instructions)) return undefined;
  const texts = ["description", "author", "prepTime", "cookTime", "totalTime", "servings"] as const;
  if (!texts.every((name) => optionalText(recipe[name]))) return undefined;
  const score = typeof rating === "number" && Number.isFinite(rating) ? Math.min(10, Math.max(0, Math.round(rating))) : 0;
  const optional = Object.fromEntries(texts.flatMap((name) => (isText(recipe[name]) ? [[name, recipe[name]]] : [])));
  return {
    ...optional,
    title,
    ingredients,
    categories,
    images: images.filter(isPictureAddress),
    instructions: instructions ?? "",
    rating: score,
  };
};

interface ExtensionBridgeHandlers {
  /** The first recipe taken; `recipe` is nothing when it was refused. */
  readonly onRecipe: (recipe: ExtractedRecipe | undefined, sourceUrl: string | undefined) => void;
  readonly onTimeout: () => void;
}

/** Waits for the extension's recipe; returns the operation that stops listening. */
export const startExtensionBridge = (target: Window, { onRecipe, onTimeout }: ExtensionBridgeHandlers): (() => void) => {
  let served = false;
  const sendReady = () => target.postMessage({ type: "morvel:import:ready" }, "/");
  const onMessage = (event: MessageEvent) => {
    if (served || event.source !== target || event.origin !== target.location.origin) return;
    const data = event.data as Fields | null;
    if (typeof data !== "object" || data === null || data["type"] !== "morvel:import") return;
    const recipe = data["recipe"] as Fields | null | undefined;
    if (typeof recipe !== "object" || recipe === null || !isText(recipe["title"]) || recipe["title"] === "") return;
    served = true;
    clearInterval(ready);
    const sourceUrl = data["sourceUrl"];
    // The source becomes the recipe's link, so only a web address is kept.
    onRecipe(parseExtensionRecipe(recipe), isText(sourceUrl) && /^https?:\/\//i.test(sourceUrl) ? sourceUrl : undefined);
  };
  target.addEventListener("message", onMessage);
  sendReady();
  const ready = setInterval(sendReady, readyIntervalMs);
  const timeout = setTimeout(() => {
    if (!served) onTimeout();
  }, extensionWaitMs);
  return () => {
    target.removeEventListener("message", onMessage);
    clearInterval(ready);
    clearTimeout(timeout);
  };
};
