import { searchedFields, type RecipeId, type RecipeSearchIndex } from "../../data";

const distinctIds = (lists: Iterable<ReadonlyArray<unknown>>): RecipeId[] => {
  const seen = new Set<RecipeId>();
  for (const list of lists) for (const id of list) seen.add(String(id) as RecipeId);
  return [...seen];
};

/**
 * The index's answer for the library: with text, recipes matching it (and
 * carrying one of the tags, when any are given); without, the recipes of each
 * tag in turn. Each recipe once, at its first place; the index's default
 * limit per field (or per tag) applies.
 */
export const searchLibrary = (index: RecipeSearchIndex, text: string, tags: ReadonlyArray<string>): RecipeId[] => {
  const tag = tags.map((value) => ({ field: "tags", tag: value }));
  if (text === "") {
    if (tags.length === 0) return [];
    return distinctIds(index.search({ tag }).map((entry) => entry.result));
  }
  if (tags.length === 0) return distinctIds(index.search(text).map((entry) => entry.result));
  // Asked for all fields at once with a tag condition, the index answers
  // nothing when one field's hits all lack the tags, so it is asked field by field.
  return distinctIds(
    searchedFields.flatMap((field) => index.search(text, { index: [field], tag }).map((entry) => entry.result)),
  );
};
