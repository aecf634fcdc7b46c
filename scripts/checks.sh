#!/usr/bin/env bash
# Runs every check of the sources, one after the other: the type checker, the page's import
# layers, the linter, the host's C++ layout and names. Each check's output goes to a file of
# its own in OUT (default build/test-results/checks), and OUT/results gets a line per check,
# "<exit status> <name>", as each ends. Prints the outputs at the end; exits 1 when any failed.
#   bash scripts/checks.sh [OUT]
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
out=${1:-build/test-results/checks}
rm -rf "$out"
mkdir -p "$out"

names=("type check" "import layers" "lint" "format check" "host names")
commands=("tsc --noEmit -p ." "depcruise web" "eslint web tests bench src" "bash scripts/check-format.sh" "bash scripts/check-names.sh")
failed=0
for i in "${!names[@]}"; do
  {
    echo "== ${names[$i]} (${commands[$i]}) =="
    ${commands[$i]}
  } >"$out/$i.txt" 2>&1
  status=$?
  [ "$status" -eq 0 ] || failed=1
  echo "$status ${names[$i]}" >>"$out/results"
done
cat "$out"/[0-9]*.txt
exit "$failed"
