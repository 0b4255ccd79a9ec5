#!/bin/bash
# Installs the peer packages (@neaps/tide-predictor, @neaps/tide-database, MIT) into a
# temporary directory and writes the peer fixtures with make_fixtures.mjs and the secondary
# ports' with make_subordinate_fixtures.mjs. Run by hand, never by CI: it needs node, npm
# and the npm registry.
#
#   tools/peer_fixtures/make_fixtures.sh [OUTPUT_DIR]    (default: tests/fixtures/peer)
#
# PREDICTOR_VERSION and DATABASE_VERSION choose other package versions than the pinned ones.
set -euo pipefail

if [[ "${1:-}" == "--help" || "${1:-}" == "-h" ]]; then
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/tests/fixtures/peer}
predictor=${PREDICTOR_VERSION:-0.11.0}
database=${DATABASE_VERSION:-0.10.20260924}
for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "make_fixtures.sh: $tool not found" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/make_fixtures.mjs" "$here/make_subordinate_fixtures.mjs" "$work/"
(cd "$work" && npm init -y >/dev/null &&
   npm install --no-audit --no-fund --silent \
     "@neaps/tide-predictor@$predictor" "@neaps/tide-database@$database" >/dev/null)
mkdir -p "$out"
# Written into a fresh directory first, so that a failed run leaves the old fixtures whole.
node "$work/make_fixtures.mjs" "$work/out"
node "$work/make_subordinate_fixtures.mjs" "$work/out"
rm -rf "$out/stations" "$out/year"
cp -r "$work/out/." "$out/"
echo "fixtures in $out"
