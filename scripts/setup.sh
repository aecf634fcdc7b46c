#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on Debian 12 (as root).
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config git ca-certificates
  libwebkit2gtk-4.1-dev libgtk-3-dev libcurl4-openssl-dev libsodium-dev libbrotli-dev
  nlohmann-json3-dev libgtest-dev googletest
  xvfb xauth openbox xdotool x11-utils imagemagick dbus dbus-x11 at-spi2-core
  chromium minisign sqlite3 desktop-file-utils
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Reinstall node modules only when the lock file changed since the last install.
stamp=node_modules/.morvel-lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$stamp"
fi
