import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    projects: [
      {
        test: {
          name: "unit",
          include: ["web/**/*.test.{ts,tsx}", "tests/unit/**/*.test.{ts,tsx}"],
          environment: "node",
          // A budget for a busy 2-core machine: tests wait for conditions, so a passing
          // test never uses it, and a stuck one still fails.
          testTimeout: 120_000,
          hookTimeout: 120_000,
          setupFiles: ["tests/unit/slowMachine.setup.ts"],
          expect: { poll: { timeout: 20_000 } },
        },
      },
      {
        // Drives the built page in Chromium and the real program under Xvfb;
        // one file at a time, since they share ports, displays and the binary.
        test: {
          name: "e2e",
          include: ["tests/e2e/**/*.test.ts"],
          environment: "node",
          fileParallelism: false,
          testTimeout: 120_000,
          hookTimeout: 120_000,
          // expect.poll gives up after 1 s unless told otherwise; a page on a busy 2-core machine
          // can take longer to show what a test waits for.
          expect: { poll: { timeout: 20_000 } },
        },
      },
    ],
  },
});
