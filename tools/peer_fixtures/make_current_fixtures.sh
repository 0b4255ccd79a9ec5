#!/bin/bash
# Installs the open tide database (@neaps/tide-database, MIT) into a temporary directory and
# writes a few current stations' records with make_current_fixtures.mjs. Run by hand, never
# by CI: it needs node, npm and the npm registry.
#
#   tools/peer_fixtures/make_current_fixtures.sh [OUTPUT_DIR]   (default: tests/fixtures/peer/currents)
set -euo pipefail

if [[ "${1:-}" == "--help" || "${1:-}" == "-h" ]]; then
  sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/tests/fixtures/peer/currents}
database=${DATABASE_VERSION:-0.10.20260924}
for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "make_current_fixtures.sh: $tool not found" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/make_current_fixtures.mjs" "$work/"
(cd "$work" && npm init -y >/dev/null &&
   npm install --no-audit --no-fund --silent "@neaps/tide-database@$database" >/dev/null)
node "$work/make_current_fixtures.mjs" "$work/out"
mkdir -p "$out"
cp "$work/out/"*.json "$out/"
echo "current fixtures in $out"
