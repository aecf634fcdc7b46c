// The grocery list's two hot paths: filing names under aisles, and the merged view of a list.
// Prints the classifier's first use (a plain name, then the first name with letters beyond
// ASCII), its rate over 10,000 names (the first pass and the median of later passes), over the
// same names with letters beyond ASCII, and over a list mixing both as a shopper's list does
// (its first pass and later passes, beside the plain names' warm rate), with the machine's
// load, and the median time to merge 500 rows from 40 recipes.
// Run: npx tsx bench/groceries.ts
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { performance } from "node:perf_hooks";
import os from "node:os";
import { fileURLToPath } from "node:url";
import { aggregateGroceryItems, classifyAisle, type GroceryItemRow } from "../web/grocery";
import { parseIngredientLine } from "../web/ingredients";

const lines = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "ingredient-lines.txt"), "utf8")
  .split(/\r?\n/).filter((line) => line.trim() !== "");
const corpusNames = lines.map((line) => parseIngredientLine(line).name).filter(Boolean);
const extras = ["fresh", "organic", "chopped", "large", "baby", "smoked", "frozen", "dried", "homemade", "light"];
// The corpus names, then each with a word in front, so most names are new to the classifier.
const names = Array.from({ length: 10_000 }, (_, i) => {
  const name = corpusNames[i % corpusNames.length]!;
  return i < corpusNames.length ? name : `${extras[Math.floor(i / corpusNames.length) % extras.length]} ${name}`;
});

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const time = (run: () => void) => {
  const started = performance.now();
  run();
  return performance.now() - started;
};

console.log(`load ${os.loadavg().map((value) => value.toFixed(1)).join(", ")} on ${os.cpus().length} cores`);
// The first name to reach the rules pays for what they need first; so does the first with
// letters beyond ASCII, which takes its own way into them.
const firstUse = time(() => void classifyAisle("smoked quux"));
const firstBeyondAscii = time(() => void classifyAisle("purée de quuxé"));
// The same names written with letters beyond ASCII, as a French, Spanish or German list has them.
const accented = names.map((name, i) =>
  i % 2 ? name.replace(/e/g, "é").replace(/n/g, "ñ") : `${["crème", "purée de", "würzige", "jalapeño"][i % 4]} ${name}`);
// A list of both, one plain and one beyond ASCII in turn, each name new to the classifier.
const mixed = names.map((name, i) => (i % 2 ? accented[i]! : `${name} ${i}`));
const classifyEach = (list: ReadonlyArray<string>) => () => list.forEach((name) => classifyAisle(name));
const mixedFirstPass = time(classifyEach(mixed));
const firstPass = time(classifyEach(names));
const passes = Array.from({ length: 9 }, () => time(classifyEach(names)));
const rate = (ms: number) => Math.round((names.length / ms) * 1000).toLocaleString("en-US");
const accentedPasses = Array.from({ length: 5 }, () => time(classifyEach(accented)));
const mixedPasses = Array.from({ length: 5 }, () => time(classifyEach(mixed)));
console.log(`classifyAisle: first use ${firstUse.toFixed(1)} ms, first name with letters beyond ASCII ${firstBeyondAscii.toFixed(1)} ms (aim 50 ms each)`);
console.log(`classifyAisle, 10,000 names: first pass ${firstPass.toFixed(0)} ms (${rate(firstPass)} names/s), ` +
  `later passes median ${median(passes).toFixed(0)} ms (${rate(median(passes))} names/s)`);
console.log(`classifyAisle, the same 10,000 with letters beyond ASCII: median ${median(accentedPasses).toFixed(0)} ms ` +
  `(${rate(median(accentedPasses))} names/s, aim 30,000)`);
console.log(`classifyAisle, 10,000 names, plain and beyond ASCII in turn: first pass ${mixedFirstPass.toFixed(0)} ms ` +
  `(${rate(mixedFirstPass)} names/s), later passes median ${median(mixedPasses).toFixed(0)} ms (${rate(median(mixedPasses))} names/s, ` +
  `aim 30,000), beside the plain names' ${rate(median(passes))} names/s`);

// 40 recipes of 12 or 13 lines drawn from the corpus: 500 rows, many of them the same ingredient.
const rows: GroceryItemRow[] = Array.from({ length: 500 }, (_, i) => {
  const parsed = parseIngredientLine(lines[(i * 7) % lines.length]!);
  const amount = parsed.quantity === undefined ? null : String(parsed.quantity);
  return {
    id: `row-${i}`, item: parsed.name || lines[i % lines.length]!, normalizedItem: null,
    quantity: amount && parsed.unit ? `${amount} ${parsed.unit}` : amount, unit: parsed.unit ?? null, amount,
    aisle: classifyAisle(parsed.name), isChecked: i % 5 === 0, recipeId: `recipe-${i % 40}`, recipeName: `Recipe ${i % 40}`,
  };
}).sort((a, b) => (a.aisle! < b.aisle! ? -1 : a.aisle! > b.aisle! ? 1 : a.item < b.item ? -1 : a.item > b.item ? 1 : 0));

let merged = 0;
const mergeTimes = Array.from({ length: 15 }, () => time(() => void (merged = aggregateGroceryItems(rows, classifyAisle).length)));
console.log(`merged view, 500 rows from 40 recipes into ${merged} items: median ${median(mergeTimes).toFixed(1)} ms ` +
  `(first ${mergeTimes[0]!.toFixed(1)} ms)`);
