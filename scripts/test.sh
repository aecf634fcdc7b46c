#!/usr/bin/env bash
# Sets up, builds and runs every check: the type checker, the page's import layers and
# linter, the host's C++ layout and names, host (CTest), page logic (Vitest), then the
# browser and real-window tests. Ends with one summary line.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
bash scripts/setup.sh || exit 1
bash scripts/build.sh || exit 1

passed=0
failed=0
failures=() # each failing run, named with why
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
  fi
}

echo "== type check (tsc --noEmit -p .) =="
tsc --noEmit -p .
status=$?
if [ "$status" -eq 0 ]; then count "type check" 0 1 0; else count "type check" "$status" 0 1; fi

echo "== import layers (depcruise web) =="
depcruise web
status=$?
if [ "$status" -eq 0 ]; then count "import layers" 0 1 0; else count "import layers" "$status" 0 1; fi

echo "== page lint (eslint web) =="
eslint web
status=$?
if [ "$status" -eq 0 ]; then count "page lint" 0 1 0; else count "page lint" "$status" 0 1; fi

echo "== format check (scripts/check-format.sh) =="
bash scripts/check-format.sh
status=$?
if [ "$status" -eq 0 ]; then count "format check" 0 1 0; else count "format check" "$status" 0 1; fi

echo "== host names (scripts/check-names.sh) =="
bash scripts/check-names.sh
status=$?
if [ "$status" -eq 0 ]; then count "host names" 0 1 0; else count "host names" "$status" 0 1; fi

if [ -f build/CTestTestfile.cmake ]; then
  ctest --test-dir build --output-on-failure -j"$(nproc)" 2>&1 | tee build/test-results/ctest.txt
  status=${PIPESTATUS[0]}
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' build/test-results/ctest.txt | tail -1)
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  count ctest "$status" "$(( ${total:-0} - ${bad:-0} ))" "${bad:-x}"
fi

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
done

summary="total: $passed passed, $failed failed"
if [ ${#failures[@]} -gt 0 ]; then
  summary+=" ($(printf '%s; ' "${failures[@]}" | sed 's/; $//'))"
fi
echo "$summary"
[ "$failed" -eq 0 ]
