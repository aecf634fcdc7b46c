/** The two outputs of one recipe: plain text for the clipboard and a printable page. */
import type { RecipeDetail } from "../data";
import { escapeHtml, methodPlainText, sanitizeMethodHtml } from "../method";

export type PrintableRecipe = Pick<
  RecipeDetail,
  "title" | "prepTime" | "cookTime" | "totalTime" | "servings" | "images" | "ingredients" | "method" | "tags" | "url"
>;

const present = (value: string | null | undefined): value is string => typeof value === "string" && value !== "";

export const recipeToPlainText = (recipe: PrintableRecipe): string => {
  const lines = [recipe.title, ""];
  const times: Array<[string, string | null]> = [
    ["Prep Time: ", recipe.prepTime],
    ["Cook Time: ", recipe.cookTime],
    ["Total Time: ", recipe.totalTime],
    ["Servings: ", recipe.servings],
  ];
  let wroteTimes = false;
  for (const [label, value] of times) {
    if (!present(value)) continue;
    lines.push(label + value);
    wroteTimes = true;
  }
  if (wroteTimes) lines.push("");
  lines.push("Ingredients:");
  for (const line of recipe.ingredients) lines.push(`- ${line.item}`);
  // One line per paragraph, heading or list item, never 'until soft.Stir in'.
  lines.push("", "Method:", methodPlainText(recipe.method));
  if (present(recipe.url)) lines.push("", `Source: ${recipe.url}`);
  return lines.join("\n");
};

const printStyle = `
* { margin: 0; padding: 0; box-sizing: border-box; }
body { font-family: Georgia, "Times New Roman", serif; color: #1a1a1a; max-width: 700px; margin: 0 auto; padding: 20px; line-height: 1.6; }
h1 { font-size: 28px; margin-bottom: 8px; }
.meta { color: #666; font-size: 14px; margin-bottom: 16px; }
.meta span { margin-right: 16px; }
.image { margin-bottom: 20px; }
.image img { max-width: 100%; height: auto; border-radius: 8px; }
h2 { font-size: 18px; margin-top: 24px; margin-bottom: 12px; border-bottom: 1px solid #ddd; padding-bottom: 4px; }
.ingredients { list-style: none; }
.ingredients li { padding: 4px 0; border-bottom: 1px dotted #eee; }
.ingredients li::before { content: "\\25CB\\A0\\A0"; color: #888; }
.method { white-space: pre-wrap; }
.method ul, .method ol { padding-left: 20px; }
.method li { margin-bottom: 8px; }
.method p { margin-bottom: 12px; }
.tags { margin-top: 20px; }
.tags span { display: inline-block; padding: 2px 8px; margin: 2px; border: 1px solid #ccc; border-radius: 12px; font-size: 12px; color: #555; }
.source { color: #888; font-size: 12px; margin-top: 20px; word-break: break-all; }
@media print { body { padding: 0; } @page { margin: 1cm; } }
`;

// The page may hold text from anywhere; it runs no script and loads nothing but its own pictures.
const printPolicy = "default-src 'none'; img-src data:; style-src 'unsafe-inline'";

export const recipePrintDocument = (recipe: PrintableRecipe): string => {
  const title = escapeHtml(recipe.title);
  const meta = [
    ["Prep: ", recipe.prepTime],
    ["Cook: ", recipe.cookTime],
    ["Total: ", recipe.totalTime],
    ["Servings: ", recipe.servings],
  ]
    .filter((entry): entry is [string, string] => present(entry[1]))
    .map(([label, value]) => `<span>${label}${escapeHtml(value)}</span>`);
  const picture = recipe.images.find((image) => present(image.image));
  const body = [
    `<h1>${title}</h1>`,
    meta.length > 0 ? `<div class="meta">${meta.join("")}</div>` : "",
    picture ? `<div class="image"><img src="${escapeHtml(picture.image)}" alt="${title}"></div>` : "",
    "<h2>Ingredients</h2>",
    `<ul class="ingredients">${recipe.ingredients.map((line) => `<li>${escapeHtml(line.item)}</li>`).join("")}</ul>`,
    "<h2>Method</h2>",
    `<div class="method">${sanitizeMethodHtml(recipe.method)}</div>`,
    recipe.tags.length > 0 ? `<div class="tags">${recipe.tags.map((tag) => `<span>${escapeHtml(tag.tag)}</span>`).join("")}</div>` : "",
    present(recipe.url) ? `<div class="source">Source: ${escapeHtml(recipe.url)}</div>` : "",
  ];
  return [
    "<!DOCTYPE html>",
    '<html><head><meta charset="UTF-8">',
    `<meta http-equiv="Content-Security-Policy" content="${printPolicy}">`,
    `<title>${title}</title>`,
    `<style>${printStyle}</style>`,
    "</head><body>",
    ...body.filter(Boolean),
    "</body></html>",
  ].join("\n");
};

/** Opens the printable page in a new window and starts printing; false when the window was refused. */
export const printRecipe = (recipe: PrintableRecipe): boolean => {
  const printWindow = window.open("", "_blank");
  if (!printWindow) return false;
  printWindow.document.write(recipePrintDocument(recipe));
  printWindow.document.close();
  printWindow.focus();
  setTimeout(() => printWindow.print(), 500);
  return true;
};
