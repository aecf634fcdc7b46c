#!/usr/bin/env bash
# Fails, naming each, on a host name that breaks the house's naming: identifiers as
# .clang-tidy says (clang-tidy's readability-identifier-naming, over build/'s compile
# commands, each unit again only once it or a header of it changed), file names in snake_case with headers in .hpp, and a header of src/ included
# without its folder. The page's file names are ESLint's to check (eslint.config.js).
set -uo pipefail
cd "$(dirname "$0")/.."
status=0

bad=$(find src tests/host -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.in' \) |
  grep -vE '/[a-z0-9_]+\.(cpp|hpp|hpp\.in)$')
if [ -n "$bad" ]; then
  printf 'check-names: not a snake_case .cpp or .hpp file name:\n%s\n' "$bad"
  status=1
fi

# src/ includes its headers from src/ down ("shell_api/service.hpp"), so no two meet by name.
bad=$(grep -rnE '^#include "[^/"]+"' src)
if [ -n "$bad" ]; then
  printf 'check-names: a header of src/ included without its folder:\n%s\n' "$bad"
  status=1
fi
# A test's own helpers sit beside it or in tests/host/; anything else comes from src/ by folder.
while IFS=: read -r file line text; do
  name=$(sed -E 's/#include "([^"]+)"/\1/' <<<"$text")
  if [ ! -f "$(dirname "$file")/$name" ] && [ ! -f "tests/host/$name" ]; then
    echo "check-names: a header of src/ included without its folder: $file:$line:$text"
    status=1
  fi
done < <(grep -rnE '^#include "[^/"]+"' tests/host)

if [ ! -f build/compile_commands.json ]; then
  echo "check-names: build/compile_commands.json is missing: build first (bash scripts/build.sh)"
  exit 1
fi
# The update tests compile a source again with a header they write only when they run; the
# program's own entry for that source is checked.
mkdir -p build/check-names
node -e 'const fs = require("fs"); const all = JSON.parse(fs.readFileSync("build/compile_commands.json", "utf8"));
fs.writeFileSync("build/check-names/compile_commands.json", JSON.stringify(all.filter((entry) => !(entry.command ?? entry.arguments?.join(" ") ?? "").includes("update-variant"))));'
# Units that passed before exactly as they are now are not checked again (scripts/tidy-names.mjs).
node scripts/tidy-names.mjs build/check-names/compile_commands.json build/check-names/passed "^$PWD/(src|tests/host)/" || status=1
exit "$status"
