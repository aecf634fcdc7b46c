// The page's layers, from the top: the frame (web/main.tsx, web/shellStart.ts, web/app/),
// the screens, the shared pieces, web/data/, and at the bottom web/shell/ and web/store/.
// An import may only go down (or stay inside its own folder); a screen reaches another
// screen's dialogs only through the table the frame hands down. Tests are left out: a
// test may set up what it needs from anywhere.
const screens = "recipes|import|planning|magazines|grocery|cook|settings";
const frame = "^web/(main\\.tsx|shellStart\\.ts|app/)";
const shared = "^web/(?!(?:" + screens + "|app|data|shell|store)/)[^/]+/";
const test = "\\.test\\.tsx?$";

module.exports = {
  forbidden: [
    {
      name: "no-circular",
      comment: "Folders and files import each other in one direction only.",
      severity: "error",
      from: { path: "^web/", pathNot: test },
      to: { circular: true },
    },
    {
      name: "screen-to-screen",
      comment: "A screen never imports another screen: its dialogs come from the frame's table, shared parts from a shared folder.",
      severity: "error",
      from: { path: "^web/(" + screens + ")/", pathNot: test },
      to: { path: "^web/(" + screens + ")/", pathNot: "^web/$1/" },
    },
    {
      name: "screen-up",
      comment: "A screen never imports the frame.",
      severity: "error",
      from: { path: "^web/(" + screens + ")/", pathNot: test },
      to: { path: frame },
    },
    {
      name: "shared-up",
      comment: "A shared piece never imports a screen or the frame.",
      severity: "error",
      from: { path: shared, pathNot: test },
      to: { path: ["^web/(" + screens + ")/", frame] },
    },
    {
      name: "data-up",
      comment: "The application's data stands only on the shell and the store.",
      severity: "error",
      from: { path: "^web/data/", pathNot: test },
      to: { path: "^web/", pathNot: "^web/(data|shell|store)/" },
    },
    {
      name: "bottom-up",
      comment: "Where the page runs, and the store, stand on nothing else of the page.",
      severity: "error",
      from: { path: "^web/(shell|store)/", pathNot: test },
      to: { path: "^web/", pathNot: "^web/$1/" },
    },
  ],
  options: {
    doNotFollow: { path: "node_modules" },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: "tsconfig.json" },
    enhancedResolveOptions: { extensions: [".ts", ".tsx", ".js", ".mjs", ".json"] },
  },
};
