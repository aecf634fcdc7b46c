#!/usr/bin/env bash
# Installs the built program and declares it the handler of morvel: links.
#   packaging/install.sh [--prefix DIR] [--binary FILE]
# Default prefix: /usr/local as root, else ~/.local. Installs the program, its desktop entry
# and its icons (the hicolor theme, so launchers show it).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
prefix=""
binary="$root/build/morvel"
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    *) echo "install: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$prefix" ]; then
  if [ "$(id -u)" = 0 ]; then prefix=/usr/local; else prefix="$HOME/.local"; fi
fi
[ -x "$binary" ] || { echo "install: no built program at $binary (run scripts/build.sh first)" >&2; exit 1; }

install -D -m 0755 "$binary" "$prefix/bin/morvel"
icons="$prefix/share/icons/hicolor"
for size in 16 32 192 512; do
  case $size in
    16 | 32) picture="$root/web/public/favicon-${size}x${size}.png" ;;
    *) picture="$root/web/public/android-chrome-${size}x${size}.png" ;;
  esac
  install -D -m 0644 "$picture" "$icons/${size}x${size}/apps/morvel.png"
done
install -D -m 0644 "$root/web/public/favicon.svg" "$icons/scalable/apps/morvel.svg"
if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$icons/index.theme" ]; then
  gtk-update-icon-cache -q -t -f "$icons" || true
fi
apps="$prefix/share/applications"
mkdir -p "$apps"
# The desktop entry names the installed program by its full path.
sed "s|^Exec=morvel |Exec=$prefix/bin/morvel |" "$here/morvel.desktop" > "$apps/morvel.desktop"
chmod 0644 "$apps/morvel.desktop"
desktop-file-validate "$apps/morvel.desktop"
update-desktop-database -q "$apps"
if command -v xdg-mime >/dev/null 2>&1; then
  XDG_DATA_DIRS="$prefix/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" \
    xdg-mime default morvel.desktop x-scheme-handler/morvel || true
fi
echo "install: $prefix/bin/morvel handles morvel: links ($apps/morvel.desktop, icons in $icons)"
