#!/usr/bin/env bash
# Sets up, builds and runs every runner: host (CTest), page logic (Vitest), then the browser
# and real-window tests; beside them every check (scripts/checks.sh): the type checker, the
# page's import layers, the linter, the host's C++ layout and names. Ends with each phase's
# time and one summary line.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

phases=()
phase_started=$(date +%s)
# Closes the phase under way: its time goes to the closing lines.
phase_done() {
  local now
  now=$(date +%s)
  phases+=("$1 $((now - phase_started)) s")
  phase_started=$now
}

bash scripts/setup.sh || exit 1
phase_done set-up
bash scripts/build.sh || exit 1
phase_done build

passed=0
failed=0
failures=() # each failing run, named with why
checks_passed=0
checks_failed=()
mkdir -p build/test-results

# Adds a run's figures to the totals. A runner can exit with failure while its report
# counts no failed test (vitest after an unhandled error, ctest when it cannot run a
# test): that run counts as one failure, named, so the summary never says all passed.
count() {
  local name=$1 status=$2 good=$3 bad=$4 why=${5:-}
  if ! [[ $good =~ ^[0-9]+$ && $bad =~ ^[0-9]+$ ]]; then
    good=0 bad=0 why="it left no report it could be counted by"
    [ "$status" -ne 0 ] || status=1
  fi
  passed=$((passed + good))
  failed=$((failed + bad))
  if [ "$bad" -gt 0 ]; then
    failures+=("$name: $bad failed")
  elif [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    failures+=("$name: exit status $status, ${why:-with no failed test in its report: see its output above}")
  elif [ "$good" -eq 0 ]; then
    # A runner that ran nothing proves nothing.
    failed=$((failed + 1))
    failures+=("$name: ran no test")
  fi
}

# A runner that could not run at all is a failure too, named with why.
not_run() {
  failed=$((failed + 1))
  failures+=("$1: not run, $2")
  echo "$1: not run, $2"
}

# The checks read only sources and the build's compile commands, so they run beside the
# runners at the lowest priority: they take the CPU the tests leave idle (a window test waits
# much of its time) and are counted at the end. In a process group of their own, so that an
# interrupted run ends them too.
checks_out=build/test-results/checks
checks_started=$(date +%s)
echo "== checks started beside the runners (scripts/checks.sh, output at the end) =="
setsid nice -n 19 bash scripts/checks.sh "$checks_out" >/dev/null 2>&1 &
checks_pid=$!
trap 'kill -- -"$checks_pid" 2>/dev/null' EXIT

echo "== host tests (ctest) =="
if grep -qsE '^BUILD_TESTING:BOOL=(OFF|NO|FALSE|0)$' build/CMakeCache.txt; then
  not_run ctest "testing is turned off in the build (BUILD_TESTING=OFF in build/CMakeCache.txt or MORVEL_CMAKE_ARGS)"
elif [ ! -f build/CTestTestfile.cmake ]; then
  not_run ctest "the build holds no host tests (no build/CTestTestfile.cmake)"
else
  ctest --test-dir build --output-on-failure -j"$(nproc)" 2>&1 | tee build/test-results/ctest.txt
  status=${PIPESTATUS[0]}
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' build/test-results/ctest.txt | tail -1)
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  count ctest "$status" "$(( ${total:-0} - ${bad:-0} ))" "${bad:-x}"
fi
phase_done ctest

for project in unit e2e; do
  out=build/test-results/vitest-$project.json
  rm -f "$out"
  vitest run --project "$project" --reporter=default --reporter=json --outputFile="$out" --passWithNoTests
  status=$?
  good=x bad=x why=""
  if [ -f "$out" ]; then
    # Files that failed without a failing test (one that could not be loaded) are named.
    IFS=$'\t' read -r good bad why < <(node -e '
      const r = require(process.argv[1]);
      const broken = r.testResults
        .filter((f) => f.status === "failed" && !f.assertionResults.some((t) => t.status === "failed"))
        .map((f) => require("node:path").relative(process.cwd(), f.name));
      console.log([r.numPassedTests, r.numFailedTests, broken.length ? `failed outside its tests: ${broken.join(", ")}` : ""].join("\t"));
    ' "$PWD/$out")
  fi
  count "vitest $project" "$status" "$good" "$bad" "$why"
  phase_done "$project"
done

echo "== checks, run beside the runners =="
wait "$checks_pid"
waited=$(($(date +%s) - phase_started))
checks_ended=$(stat -c %Y "$checks_out/results" 2>/dev/null || date +%s)
cat "$checks_out"/[0-9]*.txt 2>/dev/null
checks_ran=0
while read -r status name; do
  checks_ran=$((checks_ran + 1))
  if [ "$status" -eq 0 ]; then
    checks_passed=$((checks_passed + 1))
  else
    checks_failed+=("$name")
  fi
done < <(cat "$checks_out/results" 2>/dev/null)
[ "$checks_ran" -eq 5 ] || checks_failed+=("$((5 - checks_ran)) of 5 checks left no result")
phases+=("checks $((checks_ended - checks_started)) s beside the runners ($waited s after them)")

echo "phases: $(printf '%s, ' "${phases[@]}" | sed 's/, $//')"
summary="total: $passed passed, $failed failed"
if [ ${#failures[@]} -gt 0 ]; then
  summary+=" ($(printf '%s; ' "${failures[@]}" | sed 's/; $//'))"
fi
summary+="; checks: $checks_passed passed, ${#checks_failed[@]} failed"
if [ ${#checks_failed[@]} -gt 0 ]; then
  summary+=" ($(printf '%s, ' "${checks_failed[@]}" | sed 's/, $//'))"
fi
echo "$summary"
[ "$failed" -eq 0 ] && [ ${#checks_failed[@]} -eq 0 ]
