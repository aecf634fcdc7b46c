// The linter of the page, its tests and benchmarks, and the scripts the host adds to it: JavaScript's and TypeScript's
// recommended rules and React's rules of hooks, and the file-name rules below.
// The React Compiler's own rules are left out: the page is not built with the compiler.
import fs from "node:fs";
import path from "node:path";
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const camelCase = /^[a-z][a-zA-Z0-9]*$/;
const pascalCase = /^[A-Z][a-zA-Z0-9]*$/;
const kebabCase = /^[a-z][a-z0-9]*(-[a-z0-9]+)*$/;

// The page's folders and files are named in camelCase; a .tsx file, and one beside it that
// belongs to it (its test), may take its component's PascalCase name. What follows the first
// dot (".test.ts", ".worker.ts") is not the name.
const fileNames = {
  rules: {
    "camel-case": {
      meta: { type: "problem", schema: [], messages: { name: "{{ what }} \"{{ name }}\" is not camelCase{{ or }}" } },
      create: (context) => ({
        Program: (node) => {
          const [, ...folders] = path.relative(context.cwd, context.filename).split(path.sep);
          const file = folders.pop() ?? "";
          for (const folder of folders)
            if (!camelCase.test(folder)) context.report({ node, messageId: "name", data: { what: "folder", name: folder, or: "" } });
          const name = file.split(".")[0] ?? "";
          const component =
            file.endsWith(".tsx") || fs.existsSync(path.join(path.dirname(context.filename), `${name}.tsx`));
          if (!camelCase.test(name) && !(component && pascalCase.test(name)))
            context.report({ node, messageId: "name", data: { what: "file", name: file, or: component ? " or PascalCase" : "" } });
        },
      }),
    },
    // Tests and benchmarks: a test file ("<name>.test.ts") is named in kebab-case for what it
    // covers, and so is a benchmark, run by its name from bench/ itself; any other module
    // (a helper, a fixture page) is camelCase, or PascalCase when named for the one class it
    // exports. Folders are kebab-case (a fixture page's, a benchmark's page) or camelCase (a
    // folder of helpers). What follows the first dot is not the name.
    "tests-and-benchmarks": {
      meta: { type: "problem", schema: [], messages: { name: "{{ what }} \"{{ name }}\" is not {{ wanted }}" } },
      create: (context) => ({
        Program: (node) => {
          const parts = path.relative(context.cwd, context.filename).split(path.sep);
          const file = parts.pop() ?? "";
          const report = (what, name, wanted) => context.report({ node, messageId: "name", data: { what, name, wanted } });
          for (const folder of parts.slice(1))
            if (!kebabCase.test(folder) && !camelCase.test(folder)) report("folder", folder, "kebab-case or camelCase");
          const name = file.split(".")[0] ?? "";
          if (file.includes(".test.")) {
            if (!kebabCase.test(name)) report("test file", file, "kebab-case");
          } else if (parts.length === 1 && parts[0] === "bench") {
            if (!kebabCase.test(name) && !camelCase.test(name)) report("benchmark", file, "kebab-case (or camelCase for a helper)");
          } else if (!camelCase.test(name) && !pascalCase.test(name)) report("module", file, "camelCase or PascalCase");
        },
      }),
    },
  },
};

export default tseslint.config(
  {
    files: ["web/**/*.{ts,tsx}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    plugins: { "react-hooks": reactHooks, "file-names": fileNames },
    languageOptions: { globals: { ...globals.browser } },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "file-names/camel-case": "error",
      // A leading underscore names what is left unused on purpose, such as a field taken out of a rest.
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", ignoreRestSiblings: true },
      ],
    },
  },
  {
    files: ["tests/**/*.{ts,tsx,js,mjs}", "bench/**/*.{ts,tsx,js,mjs}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    plugins: { "file-names": fileNames },
    // Tests and benchmarks run in Node and drive pages, whose scripts they also hold.
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "file-names/tests-and-benchmarks": "error",
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", ignoreRestSiblings: true },
      ],
    },
  },
  {
    // The scripts the host adds to the page (src/shell/injected_scripts.cpp): plain scripts
    // in the web view, each in a function of its own.
    files: ["src/**/*.js"],
    extends: [js.configs.recommended],
    languageOptions: { sourceType: "script", globals: { ...globals.browser } },
    linterOptions: { reportUnusedDisableDirectives: "error" },
  },
  {
    // Hooks tested in a component of the test's own (Playwright's fixtures also name a `use`).
    files: ["tests/**/*.tsx"],
    plugins: { "react-hooks": reactHooks },
    rules: { "react-hooks/rules-of-hooks": "error" },
  },
  {
    // Schema and query types stand for any table's row, which only `any` says.
    files: ["web/store/types/**", "web/store/sql/**"],
    rules: { "@typescript-eslint/no-explicit-any": "off" },
  },
);
