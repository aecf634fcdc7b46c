import { spawnSync } from "node:child_process";
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";

const script = join(import.meta.dirname, "..", "..", "scripts", "test.sh");
const dirs: string[] = [];
afterEach(() => dirs.splice(0).forEach((dir) => rmSync(dir, { recursive: true, force: true })));

interface Runner {
  readonly exit: number;
  /** What its report counts; none writes no report. */
  readonly report?: { passed: number; failed: number; brokenFile?: string };
}

// The test command in a folder of its own, with stand-ins for set-up, build and every runner:
// tsc, the layer check, the linter, the format check and the naming check exit as told, ctest prints its closing line,
// vitest writes its JSON report.
function runTests(runners: {
  tsc: number;
  layers?: number;
  lint?: number;
  format?: number;
  names?: number;
  ctest: Runner;
  unit: Runner;
  e2e: Runner;
  /** What the build's CMake cache and CTest file say; testing on with its tests by default. */
  build?: { testing?: "ON" | "OFF"; ctestFile?: boolean };
}) {
  const root = mkdtempSync(join(tmpdir(), "morvel-test-command-"));
  dirs.push(root);
  const bin = join(root, "bin");
  for (const dir of ["scripts", "build", "bin"]) mkdirSync(join(root, dir));
  copyFileSync(script, join(root, "scripts", "test.sh"));
  copyFileSync(join(import.meta.dirname, "..", "..", "scripts", "checks.sh"), join(root, "scripts", "checks.sh"));
  const write = (file: string, body: string) => {
    writeFileSync(join(root, file), `#!/bin/sh\n${body}\n`);
    chmodSync(join(root, file), 0o755);
  };
  write("scripts/env.sh", `export PATH="${bin}:$PATH"`);
  write("scripts/setup.sh", "exit 0");
  write("scripts/build.sh", "exit 0");
  write("scripts/check-format.sh", `exit ${runners.format ?? 0}`);
  write("scripts/check-names.sh", `exit ${runners.names ?? 0}`);
  const { testing = "ON", ctestFile = true } = runners.build ?? {};
  writeFileSync(join(root, "build", "CMakeCache.txt"), `CMAKE_BUILD_TYPE:STRING=Release\nBUILD_TESTING:BOOL=${testing}\n`);
  if (ctestFile) writeFileSync(join(root, "build", "CTestTestfile.cmake"), "");
  write("bin/tsc", `exit ${runners.tsc}`);
  write("bin/depcruise", `exit ${runners.layers ?? 0}`);
  write("bin/eslint", `exit ${runners.lint ?? 0}`);
  const { ctest } = runners;
  const ctestLine = ctest.report
    ? `${ctest.report.failed ? 50 : 100}% tests passed, ${ctest.report.failed} tests failed out of ${ctest.report.passed + ctest.report.failed}`
    : "";
  write("bin/ctest", `echo "${ctestLine}"\nexit ${ctest.exit}`);
  const reportOf = ({ report }: Runner) =>
    report
      ? JSON.stringify({
          numPassedTests: report.passed,
          numFailedTests: report.failed,
          testResults: report.brokenFile ? [{ name: join(root, report.brokenFile), status: "failed", assertionResults: [] }] : [],
        })
      : "";
  write(
    "bin/vitest",
    `for a in "$@"; do case "$a" in --outputFile=*) out="\${a#--outputFile=}" ;; unit|e2e) project=$a ;; esac; done
if [ "$project" = unit ]; then report='${reportOf(runners.unit)}'; status=${runners.unit.exit}
else report='${reportOf(runners.e2e)}'; status=${runners.e2e.exit}; fi
[ -z "$report" ] || printf '%s' "$report" > "$out"
exit $status`,
  );
  const run = spawnSync("bash", [join(root, "scripts", "test.sh")], { encoding: "utf8" });
  const lines = run.stdout.trimEnd().split("\n");
  return { status: run.status, summary: lines.at(-1), phases: lines.at(-2) };
}

const good = (passed: number): Runner => ({ exit: 0, report: { passed, failed: 0 } });

describe("the test command's summary", () => {
  const checksPassed = "; checks: 5 passed, 0 failed";
  it.each([
    ["every run passes", { tsc: 0, ctest: good(3), unit: good(2), e2e: good(4) }, 0, `total: 9 passed, 0 failed${checksPassed}`],
    [
      "vitest exits 1 after an unhandled error while its report counts no failed test",
      { tsc: 0, ctest: good(3), unit: good(2), e2e: { exit: 1, report: { passed: 4, failed: 0 } } },
      1,
      `total: 9 passed, 1 failed (vitest e2e: exit status 1, with no failed test in its report: see its output above)${checksPassed}`,
    ],
    [
      "a test file cannot be loaded",
      {
        tsc: 0,
        ctest: good(3),
        unit: { exit: 1, report: { passed: 2, failed: 0, brokenFile: "web/a.test.ts" } },
        e2e: good(4),
      },
      1,
      `total: 9 passed, 1 failed (vitest unit: exit status 1, failed outside its tests: web/a.test.ts)${checksPassed}`,
    ],
    [
      "ctest exits with failure without a summary, vitest leaves no report",
      { tsc: 0, ctest: { exit: 8 }, unit: good(2), e2e: { exit: 1 } },
      1,
      `total: 2 passed, 2 failed (ctest: exit status 8, it left no report it could be counted by; vitest e2e: exit status 1, it left no report it could be counted by)${checksPassed}`,
    ],
    [
      "the type checker finds an error and a test fails",
      { tsc: 2, ctest: { exit: 8, report: { passed: 2, failed: 1 } }, unit: good(2), e2e: good(4) },
      1,
      "total: 8 passed, 1 failed (ctest: 1 failed); checks: 4 passed, 1 failed (type check)",
    ],
    [
      "an import breaks the layers",
      { tsc: 0, layers: 1, ctest: good(3), unit: good(2), e2e: good(4) },
      1,
      "total: 9 passed, 0 failed; checks: 4 passed, 1 failed (import layers)",
    ],
    [
      "the host's C++ differs from its .clang-format layout",
      { tsc: 0, format: 1, ctest: good(3), unit: good(2), e2e: good(4) },
      1,
      "total: 9 passed, 0 failed; checks: 4 passed, 1 failed (format check)",
    ],
    [
      "the linter finds a fault",
      { tsc: 0, lint: 1, ctest: good(3), unit: good(2), e2e: good(4) },
      1,
      "total: 9 passed, 0 failed; checks: 4 passed, 1 failed (lint)",
    ],
    [
      "a host name breaks the house's naming",
      { tsc: 0, names: 1, ctest: good(3), unit: good(2), e2e: good(4) },
      1,
      "total: 9 passed, 0 failed; checks: 4 passed, 1 failed (host names)",
    ],
    [
      // A CTest file left from an earlier build with testing on is not run either.
      "testing is turned off in the build",
      { tsc: 0, ctest: good(3), unit: good(2), e2e: good(4), build: { testing: "OFF" as const } },
      1,
      `total: 6 passed, 1 failed (ctest: not run, testing is turned off in the build (BUILD_TESTING=OFF in build/CMakeCache.txt or MORVEL_CMAKE_ARGS))${checksPassed}`,
    ],
    [
      "the build holds no host tests",
      { tsc: 0, ctest: good(3), unit: good(2), e2e: good(4), build: { ctestFile: false } },
      1,
      `total: 6 passed, 1 failed (ctest: not run, the build holds no host tests (no build/CTestTestfile.cmake))${checksPassed}`,
    ],
    [
      "a runner's report counts no test",
      { tsc: 0, ctest: good(3), unit: good(2), e2e: good(0) },
      1,
      `total: 5 passed, 1 failed (vitest e2e: ran no test)${checksPassed}`,
    ],
  ])("counts it when %s", (_, runners, status, summary) => {
    const run = runTests(runners);
    expect({ status: run.status, summary: run.summary }).toEqual({ status, summary });
    expect(run.phases).toMatch(/^phases: set-up \d+ s, build \d+ s, ctest \d+ s, unit \d+ s, e2e \d+ s, checks \d+ s beside the runners \(\d+ s after them\)$/);
  });
});
