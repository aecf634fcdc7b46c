// Parses a file of ingredient lines (one per line) with our parser and with the npm
// package parse-ingredient in the same run, and prints lines per second, the median time
// per line and the ratio. The two alternate in short slices so that both see the same
// load; "best" is the fastest slice, the figure nearest to one unshared core.
// Run: npx tsx bench/ingredients.ts [lines-file] [--rounds N]
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { performance } from "node:perf_hooks";
import { fileURLToPath } from "node:url";
import { parseIngredient } from "parse-ingredient";
import { parseIngredientLine } from "../web/ingredients";

const args = process.argv.slice(2);
const roundsAt = args.indexOf("--rounds");
const rounds = roundsAt === -1 ? 200 : Math.max(1, Number(args[roundsAt + 1]) || 1);
const file = args.find((arg, index) => !arg.startsWith("--") && (roundsAt === -1 || index !== roundsAt + 1))
  ?? join(dirname(fileURLToPath(import.meta.url)), "ingredient-lines.txt");
const lines = readFileSync(file, "utf8").split(/\r?\n/).filter((line) => line.trim() !== "");
if (lines.length === 0) {
  console.error(`No lines in ${file}`);
  process.exit(1);
}

type Parse = (line: string) => unknown;
interface Contender {
  name: string;
  parse: Parse;
  seconds: number;
  bestLinesPerSecond: number;
  lineTimes: number[];
}

const contenders: Contender[] = [
  { name: "parseIngredientLine", parse: parseIngredientLine, seconds: 0, bestLinesPerSecond: 0, lineTimes: [] },
  { name: "parse-ingredient", parse: (line) => parseIngredient(line), seconds: 0, bestLinesPerSecond: 0, lineTimes: [] },
];

let sink = 0;
const runRounds = (parse: Parse, count: number) => {
  for (let round = 0; round < count; round++) for (const line of lines) sink ^= parse(line) ? 1 : 0;
};

// Warm up so that both run optimised code.
for (const contender of contenders) runRounds(contender.parse, 20);

const slices = 20;
const roundsPerSlice = Math.max(1, Math.round(rounds / slices));
for (let slice = 0; slice < slices; slice++) {
  for (const contender of contenders) {
    const start = performance.now();
    runRounds(contender.parse, roundsPerSlice);
    const seconds = (performance.now() - start) / 1000;
    contender.seconds += seconds;
    contender.bestLinesPerSecond = Math.max(contender.bestLinesPerSecond, (lines.length * roundsPerSlice) / seconds);
  }
}

// Each line timed alone, a few times over.
for (let round = 0; round < 10; round++) {
  for (const contender of contenders) {
    for (const line of lines) {
      const before = process.hrtime.bigint();
      sink ^= contender.parse(line) ? 1 : 0;
      contender.lineTimes.push(Number(process.hrtime.bigint() - before) / 1000);
    }
  }
}

const linesPerSecond = (contender: Contender) => (lines.length * roundsPerSlice * slices) / contender.seconds;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;
const count = (value: number) => Math.round(value).toLocaleString("en-US").padStart(10);

console.log(`${lines.length} lines from ${file}, ${roundsPerSlice * slices} rounds each`);
for (const contender of contenders) {
  console.log(
    `${contender.name.padEnd(20)} ${count(linesPerSecond(contender))} lines/s overall, ` +
      `${count(contender.bestLinesPerSecond)} best; median ${median(contender.lineTimes).toFixed(2)} µs/line`,
  );
}
const [ours, theirs] = contenders as [Contender, Contender];
console.log(
  `ratio (parseIngredientLine / parse-ingredient): ${(linesPerSecond(ours) / linesPerSecond(theirs)).toFixed(2)}x overall, ` +
    `${(ours.bestLinesPerSecond / theirs.bestLinesPerSecond).toFixed(2)}x best`,
);
if (sink === 2) console.log("");
