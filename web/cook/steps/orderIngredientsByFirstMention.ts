import { parseIngredientLine } from "../../ingredients";
import { ingredientStopWords } from "../mentions/wordForms";

// Little words name no ingredient: 'Butter for the pan' is not mentioned by every 'the'.
const countsAsMention = (word: string) => word.length > 2 && !ingredientStopWords.has(word);

/** Ingredient rows in the order the method first names them; rows it never names keep their order, last. */
export const orderIngredientsByFirstMention = <Row extends { readonly item: string }>(
  rows: ReadonlyArray<Row>,
  method: string | null | undefined,
): Row[] => {
  if (!method || rows.length === 0) return [...rows];
  const text = method.toLowerCase().replace(/<[^>]+>/g, " ");
  const positionOf = (row: Row): number => {
    const name = parseIngredientLine(row.item).name.toLowerCase();
    if (name.length <= 1) return Infinity;
    const whole = text.indexOf(name);
    if (whole >= 0) return whole;
    for (const word of name.split(/\s+/).filter(countsAsMention)) {
      const at = text.indexOf(word);
      if (at >= 0) return at;
    }
    return Infinity;
  };
  return rows
    .map((row, index) => ({ row, index, position: positionOf(row) }))
    .sort((a, b) => (a.position === b.position ? a.index - b.index : a.position - b.position))
    .map(({ row }) => row);
};
