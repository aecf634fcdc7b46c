// Parses a file of ingredient lines (one per line) with our parser and with the npm
// package parse-ingredient, and prints lines per second, the median time per line and
// the ratio. Run: npx tsx bench/ingredients.ts [lines-file] [--rounds N]
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { performance } from "node:perf_hooks";
import { fileURLToPath } from "node:url";
import { parseIngredient } from "parse-ingredient";
import { parseIngredientLine } from "../web/ingredients";

const args = process.argv.slice(2);
const roundsAt = args.indexOf("--rounds");
const rounds = roundsAt === -1 ? 200 : Math.max(1, Number(args[roundsAt + 1]) || 1);
const file = args.find((arg, index) => !arg.startsWith("--") && index !== roundsAt + 1)
  ?? join(dirname(fileURLToPath(import.meta.url)), "ingredient-lines.txt");
const lines = readFileSync(file, "utf8").split(/\r?\n/).filter((line) => line.trim() !== "");
if (lines.length === 0) {
  console.error(`No lines in ${file}`);
  process.exit(1);
}

interface Figures {
  linesPerSecond: number;
  medianMicroseconds: number;
}

let sink = 0;

function measure(parse: (line: string) => unknown): Figures {
  // Warm up so that both parsers run optimised code.
  for (let round = 0; round < 20; round++) for (const line of lines) sink ^= parse(line) ? 1 : 0;

  const start = performance.now();
  for (let round = 0; round < rounds; round++) for (const line of lines) sink ^= parse(line) ? 1 : 0;
  const seconds = (performance.now() - start) / 1000;

  // Per-line times, each line timed alone over a few rounds.
  const times: number[] = [];
  for (let round = 0; round < Math.min(rounds, 20); round++) {
    for (const line of lines) {
      const before = process.hrtime.bigint();
      sink ^= parse(line) ? 1 : 0;
      times.push(Number(process.hrtime.bigint() - before) / 1e6);
    }
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)] ?? 0;
  return { linesPerSecond: (lines.length * rounds) / seconds, medianMicroseconds: median * 1000 };
}

const ours = measure(parseIngredientLine);
const theirs = measure((line) => parseIngredient(line));

const show = (name: string, figures: Figures) =>
  console.log(
    `${name.padEnd(18)} ${Math.round(figures.linesPerSecond).toLocaleString("en-US").padStart(12)} lines/s` +
      `   median ${figures.medianMicroseconds.toFixed(2)} µs/line`,
  );

console.log(`${lines.length} lines from ${file}, ${rounds} rounds`);
show("parseIngredientLine", ours);
show("parse-ingredient", theirs);
console.log(`ratio (ours / parse-ingredient): ${(ours.linesPerSecond / theirs.linesPerSecond).toFixed(2)}x`);
if (sink === 2) console.log("");
