#!/usr/bin/env bash
# Times the README's test command as CI meets it: a clean clone of a branch, pinned to the
# given CPUs, with one CPU burner pinned beside it. Prints when each phase ended (from the
# command's own output), its closing lines and the load before and after.
#   bash bench/test-command.sh [BRANCH] [CPUS]      e.g. main 0,1   or   speed 0-7
set -uo pipefail
branch=${1:-$(git -C "$(dirname "$0")" rev-parse --abbrev-ref HEAD)}
cpus=${2:-0,1}
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
dir=$(mktemp -d /tmp/morvel-test-command-XXXXXX)
log=$dir.log

git clone --quiet --branch "$branch" "$repo" "$dir" || exit 1
echo "clone of $branch ($(git -C "$dir" log -1 --format=%h)) in $dir, on CPUs $cpus; log: $log"
echo "load before: $(uptime)"

taskset -c "$cpus" sh -c 'while :; do :; done' &
burner=$!
trap 'kill "$burner" 2>/dev/null' EXIT

started=$(date +%s)
# Each line stamped with the seconds since the start, so phases can be told apart afterwards.
(cd "$dir" && taskset -c "$cpus" bash scripts/test.sh 2>&1) |
  while IFS= read -r line; do
    printf -v now '%(%s)T' -1
    printf '%5d %s\n' $((now - started)) "$line"
  done >"$log"
status=${PIPESTATUS[0]}
kill "$burner" 2>/dev/null
elapsed=$(($(date +%s) - started))

echo "load after: $(uptime)"
plain=$(sed 's/\x1b\[[0-9;]*m//g' "$log")
first() { grep -m1 -E "$1" <<<"$plain" | awk '{print $1}'; }
echo "phases began at (s): checks $(first '== (checks started|type check)'), ctest $(first 'Test project'), unit $(first 'RUN .*v[0-9]'), e2e $(grep -E 'RUN .*v[0-9]' <<<"$plain" | sed -n 2p | awk '{print $1}')"
grep -E '^ *[0-9]+ +(phase|[a-z-]+ +[0-9]+ s$)|% tests passed|^ *[0-9]+ +(Test Files|Tests) +[0-9]|total: ' <<<"$plain"
echo "test command: $elapsed s, exit status $status"
