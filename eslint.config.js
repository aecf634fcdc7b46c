// The page's linter: JavaScript's and TypeScript's recommended rules and React's rules of hooks.
// The React Compiler's own rules are left out: the page is not built with the compiler.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

export default tseslint.config(
  {
    files: ["web/**/*.{ts,tsx}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    plugins: { "react-hooks": reactHooks },
    languageOptions: { globals: { ...globals.browser } },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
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
