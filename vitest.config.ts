import os from "node:os";
import { defineConfig } from "vitest/config";
import { BaseSequencer, type TestSpecification } from "vitest/node";

// The e2e files that take minutes on a busy 2-core machine, longest first: started first,
// they end with the others instead of long after them. (Vitest orders by the times of an
// earlier run, which a fresh clone has not.)
const slowestFirst = [
  "tests/e2e/import-durable-shell.test.ts",
  "tests/e2e/quit-shell.test.ts",
  "tests/e2e/accessibility-browser.test.ts",
  "tests/e2e/recipes-browser.test.ts",
  "tests/e2e/recipe-sheet-browser.test.ts",
  "tests/e2e/host-faults.test.ts",
];
class SlowestFirst extends BaseSequencer {
  override async sort(files: TestSpecification[]) {
    const rank = (file: TestSpecification) => {
      const at = slowestFirst.findIndex((name) => file.moduleId.endsWith(name));
      return at < 0 ? slowestFirst.length : at;
    };
    // Within each project, in the order it has.
    const sorted = await super.sort(files);
    const projects = [...new Set(sorted.map((file) => file.project))];
    return projects.flatMap((project) => sorted.filter((file) => file.project === project).sort((a, b) => rank(a) - rank(b)));
  }
}

// A browser or a window with its page keeps about two cores busy while it starts or works.
// Two files at once on two busy cores were faster, but starved window tests' displays
// (a window manager that never mapped the window, or ended): one at a time there.
const e2eWorkers = () => Number(process.env["MORVEL_E2E_WORKERS"]) || Math.max(1, Math.floor(os.availableParallelism() / 2));

export default defineConfig({
  test: {
    sequence: { sequencer: SlowestFirst },
    projects: [
      {
        test: {
          name: "unit",
          // Many of these tests wait on timers: two at once pay even on two busy cores.
          maxWorkers: Math.max(2, os.availableParallelism() - 1),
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
        // Drives the built page in Chromium and the real program under Xvfb. Each file has
        // its own ports, displays, homes and profiles, so files run side by side as the
        // machine's cores allow (MORVEL_E2E_WORKERS sets how many).
        test: {
          name: "e2e",
          include: ["tests/e2e/**/*.test.ts"],
          environment: "node",
          globalSetup: ["tests/e2e/runSetup.ts"],
          // The pages these files build are the shipped page's kind: React's production build,
          // not the development one Vitest's own NODE_ENV ("test") would give them, which
          // rendered several times slower and is not what a cook runs.
          env: { NODE_ENV: "production" },
          maxWorkers: e2eWorkers(),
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
