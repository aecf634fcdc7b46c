#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need (as root).
# Reaches the network only when one is missing; with all present it is quiet.
set -euo pipefail
trap 'echo "setup: failed while ${step:-checking packages} (exit status $?)" >&2' ERR

APT_PACKAGES=(
  build-essential cmake pkg-config git ca-certificates
  libwebkit2gtk-4.1-dev libgtk-3-dev libcurl4-openssl-dev libsodium-dev libbrotli-dev
  nlohmann-json3-dev libsqlite3-dev libgtest-dev googletest clang-format
  xvfb xauth openbox xdotool x11-utils imagemagick dbus dbus-x11 at-spi2-core
  chromium minisign sqlite3 desktop-file-utils
)

# One query for all of them, so a start with nothing to install costs next to nothing.
# dpkg-query exits 1 when any of them is unknown to it, the usual state on a fresh machine:
# its list of what is there is still what counts.
step="asking dpkg which packages are installed"
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${APT_PACKAGES[@]}" 2>/dev/null || true)"
installed="$(awk '$4 == "installed" { print $1 }' <<<"$installed")"
missing=()
for p in "${APT_PACKAGES[@]}"; do
  grep -qx "$p" <<<"$installed" || missing+=("$p")
done
# Debian's npm only serves to fetch a newer Node when the system's is too old.
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm); fi
[ ${#missing[@]} -gt 0 ] || exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: installing packages needs root; run this as root, or install them: ${missing[*]}" >&2
  exit 1
fi
step="updating apt's package lists (apt-get update)"
apt-get update -qq
step="installing ${missing[*]} (apt-get install)"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
