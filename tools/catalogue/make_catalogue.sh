#!/bin/bash
# Installs the open tide database (@neaps/tide-database, MIT) into a temporary directory and
# writes the suite's shipped station catalogue with make_catalogue.mjs. Run by hand, never
# by CI: it needs node, npm and the npm registry.
#
#   tools/catalogue/make_catalogue.sh [OUTPUT_FILE]   (default: data/tide-database.catalogue)
#
# DATABASE_VERSION chooses another package version than the pinned one.
set -euo pipefail

if [[ "${1:-}" == "--help" || "${1:-}" == "-h" ]]; then
  sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/data/tide-database.catalogue}
database=${DATABASE_VERSION:-0.10.20260924}
for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "make_catalogue.sh: $tool not found" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/make_catalogue.mjs" "$work/"
(cd "$work" && npm init -y >/dev/null &&
   npm install --no-audit --no-fund --silent "@neaps/tide-database@$database" >/dev/null)
# Written beside the old file first, so that a failed run leaves it whole.
node "$work/make_catalogue.mjs" "$work/catalogue"
mv "$work/catalogue" "$out"
echo "catalogue in $out"
