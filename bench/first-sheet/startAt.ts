// Run before the application: every start opens on the recipes, unless the
// benchmark asks for a sheet left open at the last quit (`benchRestoreSheet`,
// a recipe id set by a script run before the page's own).
const restore = (window as { benchRestoreSheet?: string }).benchRestoreSheet;
if (restore) localStorage.setItem("morvel-nav-state", JSON.stringify({ path: `/recipes?recipeId=${restore}`, timestamp: Date.now() }));
else localStorage.removeItem("morvel-nav-state");
export {};
