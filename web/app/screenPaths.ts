/** The paths of the screens, each a route of its own. */
export const screenPaths: ReadonlyArray<string> = [
  "/recipes",
  "/groceries",
  "/mealplans",
  "/menus",
  "/magazines",
  "/settings",
  "/import",
];
