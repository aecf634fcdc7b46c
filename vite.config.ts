import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// The host compiles everything under dist/web into its binary.
export default defineConfig({
  root: "web",
  base: "/",
  plugins: [react(), tailwindcss()],
  build: {
    outDir: "../dist/web",
    emptyOutDir: true,
    target: "es2022",
    rolldownOptions: {
      // The bundler's note on how long plugins took depends on the machine's load, not on the
      // page: a busy machine printed it on every build.
      checks: { bundlerTimings: false },
      output: {
        // The libraries every screen stands on, in chunks of their own beside the entry: no
        // one file passes the bundler's 500 kB warning, and they change less often than the
        // page's own code.
        codeSplitting: {
          groups: [
            { name: "react", test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/ },
            { name: "ui-kit", test: /node_modules[\\/](radix-ui|@radix-ui)[\\/]/ },
            { name: "libraries", test: /node_modules[\\/](react-router|react-virtuoso|sonner)[\\/]/ },
            // Apart from React's: the page's entry starts the store with these alone.
            { name: "store-libraries", test: /node_modules[\\/](kysely|msgpackr|@noble|@scure)[\\/]/ },
          ],
        },
      },
    },
  },
  worker: { format: "es" },
  // Builds for tests set it true: their harness may then move the store worker's clock on.
  define: { __MORVEL_TEST_CLOCK__: "false" },
  optimizeDeps: { exclude: ["@sqlite.org/sqlite-wasm"] },
  server: {
    headers: {
      "Cross-Origin-Opener-Policy": "same-origin",
      "Cross-Origin-Embedder-Policy": "require-corp",
    },
  },
});
