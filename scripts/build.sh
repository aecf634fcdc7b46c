#!/usr/bin/env bash
# Builds the page, then the host that embeds it. Output: build/morvel.
set -euo pipefail
cd "$(dirname "$0")/.."
npx vite build --logLevel warn
if [ -f CMakeLists.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release ${MORVEL_CMAKE_ARGS:-} >/dev/null
  cmake --build build -j"$(nproc)"
fi
