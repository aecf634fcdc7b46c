#!/usr/bin/env bash
# Fails, naming each file, when the host's C++ differs from what clang-format makes of it
# with the settings in .clang-format. `clang-format -i FILE` mends one.
set -uo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tests/host -name '*.cpp' -o -name '*.hpp' -o -name '*.h' | sort)
clang-format --dry-run --Werror "${files[@]}"
