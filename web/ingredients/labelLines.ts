/**
 * Lines that name what a dish is finished with after a label ('To garnish: thyme sprigs,
 * grated parmesan', 'To serve: lots of tofu cubes, almonds and scallions'): each food of the
 * list is something to buy.
 */

// A label of what finishes the dish, then the foods; a lone label ends with ':' and heads lines instead.
const LABEL = /^(?:(?:to|for)\s+(?:the\s+)?)?(?:garnish(?:ing)?|serv(?:e|ing)|top(?:ping)?s?|finish(?:ing)?|decorat(?:e|ion|ing)|optional)\s*:\s*(?=\S)/i;
// Foods are listed with commas, semicolons, 'and' or '&'; a comma inside a number ('1,5 dl') lists nothing.
const SEPARATOR = /,\s+|;\s*|\s+(?:and|&)\s+/iy;

/** The foods after the label, in order; undefined for a line without such a label. */
export function labelledFoods(line: string): string[] | undefined {
  const label = LABEL.exec(line);
  if (!label) return undefined;
  const text = line.slice(label[0].length);
  const foods: string[] = [];
  let depth = 0;
  let from = 0;
  for (let at = 0; at < text.length; at++) {
    const char = text.charAt(at);
    if (char === "(") depth++;
    else if (char === ")") depth = Math.max(0, depth - 1);
    if (depth > 0) continue;
    SEPARATOR.lastIndex = at;
    const separator = SEPARATOR.exec(text);
    if (!separator) continue;
    foods.push(text.slice(from, at));
    from = at + separator[0].length;
    at = from - 1;
  }
  foods.push(text.slice(from));
  const named = foods.map((food) => food.trim().replace(/^(?:and|&)\s+/i, "")).filter((food) => food !== "");
  return named.length > 0 ? named : undefined;
}
