// A short name for a query the page sends the database worker, from its SQL.

const labels: ReadonlyArray<readonly [RegExp, string]> = [
  [/^select "images"\."id", "images"\."image" from "images"/, "pictures"],
  [/"recipes"\."id" = \? limit \?$/, "recipe sheet"],
  [/as "pictures" from "recipes" .*"recipes"\."id" in \(/, "feed rows by id"],
  [/as "pictures" from "recipes"/, "feed part"],
  [/^select "recipes"\."id" from "recipes" .* order by "recipes"\."title"$/, "recipe ids"],
  [/max\(rowid\) from darvo_history/, "last change"],
  [/from darvo_history/, "changed rows"],
  [/"ownerId" (!=|<)/, "stray rows"],
  [/from "categories"/, "categories"],
  [/from "recipeCategories"/, "category links"],
  [/from "ingredients" where "ingredients"\."recipeId" = \?/, "sheet lines"],
  [/from "recipes" where/, "recipe text search"],
];

/** The query's name: the SQL of a serialized query (`[sql, parameters, options]`) matched against known shapes. */
export const queryLabel = (serialized: string): string => {
  let sql = serialized;
  try {
    sql = String((JSON.parse(serialized) as unknown[])[0]);
  } catch {
    // Not serialized: named by its own text.
  }
  const found = labels.find(([shape]) => shape.test(sql));
  return found ? found[1] : sql.replace(/\s+/g, " ").slice(0, 40);
};

/** One name for a message's list of queries: each name once, with how many there were of it. */
export const queriesLabel = (queries: ReadonlyArray<string>): string => {
  const counts = new Map<string, number>();
  for (const query of queries) {
    const label = queryLabel(query);
    counts.set(label, (counts.get(label) ?? 0) + 1);
  }
  return [...counts].map(([label, n]) => (n > 1 ? `${label} ×${n}` : label)).join(" + ");
};
