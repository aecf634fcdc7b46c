#!/usr/bin/env bash
# Builds the page, then the host that embeds it. Output: build/morvel.
# Skips both when nothing they are made from changed since the last build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
trap 'echo "build: failed while ${step:-preparing the build} (exit status $?)" >&2' ERR

stamp=build/.morvel-built
sources=(web src tests/host bench/*.cpp CMakeLists.txt vite.config.ts tsconfig.json package-lock.json scripts/build.sh)
if [ -x build/morvel ] && [ -f "$stamp" ] && [ -z "${MORVEL_CMAKE_ARGS:-}" ] &&
  [ -z "$(find "${sources[@]}" -newer "$stamp" -print -quit 2>/dev/null)" ]; then
  exit 0
fi

# Stamped before building, so a source saved during the build makes the next one run.
mkdir -p build
touch "$stamp.next"
step="building the page (vite build)"
vite build --logLevel warn
if [ -f CMakeLists.txt ]; then
  step="configuring the host (cmake -S . -B build)"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release ${MORVEL_CMAKE_ARGS:-} >/dev/null
  step="building the host (cmake --build build)"
  cmake --build build -j"$(nproc)"
fi
step="stamping the build"
mv "$stamp.next" "$stamp"
