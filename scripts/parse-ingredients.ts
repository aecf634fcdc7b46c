// Reads ingredient lines on standard input and prints one JSON object per line with its parse.
// Try: printf '2 cups flour, sifted\nSalt, to taste\n' | npx tsx scripts/parse-ingredients.ts
import { createInterface } from "node:readline";
import { parseIngredientLine } from "../web/ingredients";

const input = createInterface({ input: process.stdin, crlfDelay: Infinity });
for await (const line of input) {
  process.stdout.write(`${JSON.stringify(parseIngredientLine(line))}\n`);
}
