#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on Debian 12 (as root).
# Reaches the network only when something is missing; a second run with nothing to do is quiet.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
trap 'echo "setup: failed while ${step:-setting up} (exit status $?)" >&2' ERR

# It says why itself when it stops.
bash scripts/setup-packages.sh || exit 1

# The store's SQLite build declares Node 22 or newer (ESLint 22.13); Debian 12 ships 18. The
# official Node build is published on the npm registry as node-linux-<cpu>; take a pinned
# version of it from there.
NODE_WANTED=22.24.0
node_recent() {
  command -v node >/dev/null 2>&1 &&
    node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 22 || (a === 22 && b >= 13) ? 0 : 1)'
}
if ! node_recent; then
  case "$(uname -m)" in
    x86_64) cpu=x64 ;;
    aarch64) cpu=arm64 ;;
    *) cpu="" ;;
  esac
  found="$(node --version 2>/dev/null || echo none)"
  if [ -n "$cpu" ] && command -v npm >/dev/null 2>&1; then
    echo "setup: Node.js $found is too old; installing Node.js $NODE_WANTED from the npm registry"
    step="fetching Node.js $NODE_WANTED from the npm registry"
    tmp="$(mktemp -d)"
    (cd "$tmp" && npm pack --silent "node-linux-$cpu@$NODE_WANTED" >/dev/null && tar xzf ./*.tgz)
    install -D -m 0755 "$tmp/package/bin/node" "$MORVEL_NODE_DIR/node"
    rm -rf "$tmp"
    # So that commands typed by hand (npx tsx bench/...) find it too.
    [ -e /usr/local/bin/node ] || ln -s "$MORVEL_NODE_DIR/node" /usr/local/bin/node
    hash -r
  fi
  if ! node_recent; then
    echo "setup: Morvel needs Node.js 22.13 or newer, and found $found." >&2
    echo "setup: install Node.js 22 (https://nodejs.org) so that 'node' on the PATH is that version, then run this again." >&2
    exit 1
  fi
fi

# Reinstall node modules only when the lock file changed since the last install.
stamp=node_modules/.morvel-lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  step="installing node modules (npm ci)"
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$stamp"
fi
