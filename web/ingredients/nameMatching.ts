import { normalizeIngredientName } from "./nameKey";

/** Fewest one-character insertions, deletions and substitutions that turn `a` into `b`. */
export function levenshteinDistance(a: string, b: string): number {
  if (a.length === 0) return b.length;
  if (b.length === 0) return a.length;
  // Two rows of the classic table are enough.
  let above = new Uint32Array(b.length + 1);
  let row = new Uint32Array(b.length + 1);
  for (let j = 0; j <= b.length; j++) above[j] = j;
  for (let i = 1; i <= a.length; i++) {
    row[0] = i;
    const charA = a.charCodeAt(i - 1);
    for (let j = 1; j <= b.length; j++) {
      const substitution = (above[j - 1] ?? 0) + (charA === b.charCodeAt(j - 1) ? 0 : 1);
      row[j] = Math.min((above[j] ?? 0) + 1, (row[j - 1] ?? 0) + 1, substitution);
    }
    [above, row] = [row, above];
  }
  return above[b.length] ?? 0;
}

/** 1 for equal texts, 0 when either is empty, else one less the edit distance over the longer length. */
export function nameSimilarity(a: string, b: string): number {
  if (a === b) return 1;
  if (a.length === 0 || b.length === 0) return 0;
  return 1 - levenshteinDistance(a, b) / Math.max(a.length, b.length);
}

export const DEFAULT_MATCH_THRESHOLD = 0.85;

function keysMatch(keyA: string, keyB: string, threshold: number): boolean {
  if (keyA === keyB || keyA.includes(keyB) || keyB.includes(keyA)) return true;
  // The distance is at least the difference in length, so keys far apart in length
  // cannot reach the threshold; this spares most distance tables.
  const longer = Math.max(keyA.length, keyB.length);
  if (longer === 0 || 1 - Math.abs(keyA.length - keyB.length) / longer < threshold) return false;
  return nameSimilarity(keyA, keyB) >= threshold;
}

/** Whether two names denote the same ingredient: equal keys, one key inside the other, or close spelling. */
export function ingredientNamesMatch(a: string, b: string, threshold = DEFAULT_MATCH_THRESHOLD): boolean {
  return keysMatch(normalizeIngredientName(a), normalizeIngredientName(b), threshold);
}

/**
 * Groups records naming the same ingredient, in input order; each group is keyed by the
 * key of its first record. Group keys are compared through `ingredientNamesMatch`, which
 * normalises the keys once more; that second pass is part of how items group.
 */
export function groupSimilarItems<T extends { item: string }>(
  items: readonly T[],
  threshold = DEFAULT_MATCH_THRESHOLD,
): Map<string, T[]> {
  const groups = new Map<string, T[]>();
  const groupOfKey = new Map<string, string>();
  // Each key's second normalising is done once, not once per comparison.
  const secondPass = new Map<string, string>();
  const renormalized = (key: string) => {
    let again = secondPass.get(key);
    if (again === undefined) secondPass.set(key, (again = normalizeIngredientName(key)));
    return again;
  };
  for (const record of items) {
    const key = normalizeIngredientName(record.item);
    let groupKey = groupOfKey.get(key);
    if (groupKey === undefined) {
      for (const candidate of groups.keys()) {
        if (keysMatch(renormalized(candidate), renormalized(key), threshold)) {
          groupKey = candidate;
          break;
        }
      }
      groupKey ??= key;
      groupOfKey.set(key, groupKey);
    }
    const group = groups.get(groupKey);
    if (group) group.push(record);
    else groups.set(groupKey, [record]);
  }
  return groups;
}
