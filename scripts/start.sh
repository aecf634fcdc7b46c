#!/usr/bin/env bash
# Sets up, builds and starts Morvel: the window where a display exists,
# else the built page served on 127.0.0.1. A start with nothing changed skips the build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh

have_display() {
  [ -n "${WAYLAND_DISPLAY:-}" ] && return 0
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

if have_display && [ -x build/morvel ]; then
  # The program wants a session bus (single instance, desktop services); bring one along
  # where the session has none. Its daemon's complaint that it may not raise its file limit
  # is expected outside a desktop session and harmless, so its own output is shown only
  # when it fails.
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-daemon >/dev/null; then
    address_file="$(mktemp)"
    if ! dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
      3>"$address_file" 4>"$address_file.pid" 2>"$address_file.log"; then
      echo "start: could not start a session bus (dbus-daemon --session): $(tail -1 "$address_file.log")" >&2
      rm -f "$address_file" "$address_file.pid" "$address_file.log"
      exit 1
    fi
    DBUS_SESSION_BUS_ADDRESS="$(head -1 "$address_file")"
    bus_pid="$(head -1 "$address_file.pid")"
    rm -f "$address_file" "$address_file.pid" "$address_file.log"
    export DBUS_SESSION_BUS_ADDRESS
    # The daemon forked off into a session of its own, and takes the accessibility bus
    # the window starts through it along: end it also when the start is interrupted.
    trap 'kill "$bus_pid" 2>/dev/null || true' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    status=0
    build/morvel || status=$?
    exit "$status"
  fi
  exec build/morvel
fi
echo "No display: serving the page instead."
exec node scripts/serve.mjs dist/web
