const shownErrorLines = 10;

/** The first error lines of an import and how many more there are. */
export const errorSummary = (errors: readonly string[]) => ({
  lines: errors.slice(0, shownErrorLines),
  more: Math.max(0, errors.length - shownErrorLines),
});
