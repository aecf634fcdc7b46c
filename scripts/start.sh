#!/usr/bin/env bash
# Sets up, builds and starts Morvel: the window where a display exists,
# else the built page served on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh

have_display() {
  [ -n "${WAYLAND_DISPLAY:-}" ] && return 0
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

if have_display && [ -x build/morvel ]; then
  # The program wants a session bus (single instance, desktop services); bring one
  # along where the session has none.
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- build/morvel
  fi
  exec build/morvel
fi
echo "No display: serving the page instead."
exec node scripts/serve.mjs dist/web
