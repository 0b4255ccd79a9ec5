#!/usr/bin/env bash
# Lists the constituent names that the stations of the open tide database
# @neaps/tide-database (MIT licence) carry: how many tide and current stations use each name
# and the largest amplitude among the tide stations. Writes the fixture that the core tests
# read. Run by hand (CI never runs it); it installs the package into a temporary directory
# and uses it only through its exported station records.
#
# Usage: tools/database_constituent_names.sh [OUTPUT]
#   default OUTPUT: tests/core/fixtures/database_constituent_names.txt
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/tests/core/fixtures/database_constituent_names.txt}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm init -y >/dev/null && npm install --silent --no-audit --no-fund @neaps/tide-database >/dev/null)
version=$(cd "$work" && node -p 'require("./node_modules/@neaps/tide-database/package.json").version')

cat >"$work/list.mjs" <<'JS'
const db = await import("@neaps/tide-database");
const names = new Map();
let tideStations = 0, currentStations = 0;
for (const s of db.allStations) {
  const hc = s.harmonic_constituents ?? [];
  if (hc.length === 0) continue;
  const tide = s.kind === "tide";
  if (tide) ++tideStations; else ++currentStations;
  const seen = new Set();
  for (const c of hc) {
    if (seen.has(c.name)) continue;
    seen.add(c.name);
    const e = names.get(c.name) ?? { tide: 0, current: 0, amplitude: 0 };
    if (tide) {
      ++e.tide;
      e.amplitude = Math.max(e.amplitude, Math.abs(c.amplitude));
    } else {
      ++e.current;
    }
    names.set(c.name, e);
  }
}
const rows = [...names.entries()].sort((a, b) => (b[1].tide + b[1].current) - (a[1].tide + a[1].current) || (a[0] < b[0] ? -1 : 1));
console.log(`# ${tideStations} tide stations and ${currentStations} current stations with harmonic constants`);
console.log("# NAME TIDE_STATIONS CURRENT_STATIONS LARGEST_TIDE_AMPLITUDE_M");
for (const [name, e] of rows) console.log(`${name} ${e.tide} ${e.current} ${e.amplitude.toFixed(4)}`);
JS

tmp=$(mktemp "$out.XXXXXX")
{
  echo "# Constituent names of the stations of the open tide database @neaps/tide-database"
  echo "# $version (Neaps tide database, MIT licence), written by tools/database_constituent_names.sh."
  echo "# Each name as the stations spell it; a station counts once per name."
  node "$work/list.mjs"
} >"$tmp"
mv "$tmp" "$out"
echo "wrote $out"
