#!/usr/bin/env bash
# Sets up, builds and runs every test: host (CTest), page logic (Vitest),
# then the browser and real-window tests. Ends with one summary line.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
bash scripts/setup.sh || exit 1
bash scripts/build.sh || exit 1

failed_runs=0
passed=0
failed=0
mkdir -p build/test-results

if [ -f build/CTestTestfile.cmake ]; then
  ctest --test-dir build --output-on-failure -j"$(nproc)" 2>&1 | tee build/test-results/ctest.txt
  [ "${PIPESTATUS[0]}" -eq 0 ] || failed_runs=$((failed_runs + 1))
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' build/test-results/ctest.txt | tail -1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad)); failed=$((failed + bad))
  fi
fi

for project in unit e2e; do
  out=build/test-results/vitest-$project.json
  rm -f "$out"
  vitest run --project "$project" --reporter=default --reporter=json --outputFile="$out" --passWithNoTests
  [ $? -eq 0 ] || failed_runs=$((failed_runs + 1))
  if [ -f "$out" ]; then
    read -r p f < <(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests, r.numFailedTests)' "$PWD/$out")
    passed=$((passed + p)); failed=$((failed + f))
  fi
done

echo "total: $passed passed, $failed failed"
[ "$failed_runs" -eq 0 ] && [ "$failed" -eq 0 ]
