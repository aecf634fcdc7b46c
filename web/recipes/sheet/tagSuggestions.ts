/** Up to 10 known tags the recipe does not carry, containing the typed text (any case). */
export const tagSuggestions = (known: ReadonlyArray<string>, carried: ReadonlyArray<string>, typed: string): string[] => {
  const have = new Set(carried.map((tag) => tag.toLowerCase()));
  const needle = typed.trim().toLowerCase();
  return known.filter((tag) => !have.has(tag.toLowerCase()) && (needle === "" || tag.toLowerCase().includes(needle))).slice(0, 10);
};

export const carriesTag = (carried: ReadonlyArray<string>, tag: string): boolean =>
  carried.some((existing) => existing.toLowerCase() === tag.toLowerCase());
