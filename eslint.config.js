// The page's linter: JavaScript's and TypeScript's recommended rules and React's rules of hooks.
// The React Compiler's own rules are left out: the page is not built with the compiler.
import fs from "node:fs";
import path from "node:path";
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const camelCase = /^[a-z][a-zA-Z0-9]*$/;
const pascalCase = /^[A-Z][a-zA-Z0-9]*$/;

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
    // Schema and query types stand for any table's row, which only `any` says.
    files: ["web/store/types/**", "web/store/sql/**"],
    rules: { "@typescript-eslint/no-explicit-any": "off" },
  },
);
