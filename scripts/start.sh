#!/usr/bin/env bash
# Sets up, builds and starts Morvel: the window where a display exists,
# else the built page served on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/morvel ]; then
  exec build/morvel
fi
echo "No display: serving the page instead."
exec node scripts/serve.mjs dist/web
