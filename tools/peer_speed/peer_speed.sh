#!/bin/bash
# Times this suite's prediction beside the peer @neaps/tide-predictor (MIT; used as a black
# box through its documented API) in one run, on one thread each, on the same station
# constants and times: one year of heights at one-minute steps (525,600) and that year's high
# and low waters. Prints heights per second and extremes per second of each and the ratios.
# Run by hand, never by CI: it needs node, npm and the npm registry, and a build of
# prediction_cost (bench/prediction/prediction_cost.cpp).
#
#   tools/peer_speed/peer_speed.sh [STATION_JSON] [BUILD_DIR]
#
# STATION_JSON: a fixture of tests/fixtures/peer/stations (default: Newlyn, 50
# constituents); BUILD_DIR default build. PACE (every-time, daily, interval; default
# every-time), REPEATS (default 5: the best run of each counts), ROUNDS (default 3: the
# sides take turns, the best round counts) and PREDICTOR_VERSION
# (default 0.11.0) may be set in the environment; BASELINE, a second prediction_cost (say
# of another commit), is then timed in the same run and shown beside.
set -euo pipefail

if [[ "${1:-}" == "--help" || "${1:-}" == "-h" ]]; then
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
station=${1:-$root/tests/fixtures/peer/stations/ticon_newlyn_new_gbr_bodc.json}
build=${2:-$root/build}
pace=${PACE:-every-time}
repeats=${REPEATS:-5}
predictor=${PREDICTOR_VERSION:-0.11.0}
for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "peer_speed.sh: $tool not found" >&2; exit 1; }
done
[ -f "$station" ] || { echo "peer_speed.sh: no station file $station" >&2; exit 1; }
[ -x "$build/prediction_cost" ] || { echo "peer_speed.sh: $build/prediction_cost is not built" >&2; exit 1; }
baseline=${BASELINE:-}
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "peer_speed.sh: no program $baseline" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/peer_speed.mjs" "$work/"
(cd "$work" && npm init -y >/dev/null &&
   npm install --no-audit --no-fund --silent "@neaps/tide-predictor@$predictor" >/dev/null)

# 2025-01-01T00:00Z, Julian day 2460676.5. ROUNDS rounds (default 3), each side in turn in
# every round, so that a spell of load on the machine falls on both; each side's best
# round counts.
rounds=${ROUNDS:-3}
echo '{}' >"$work/baseline.json"
for ((round = 1; round <= rounds; ++round)); do
  node "$work/peer_speed.mjs" "$station" 2025-01-01T00:00:00Z "$repeats" \
    "$work/constituents.txt" "$work/peer.$round.json"
  "$build/prediction_cost" "$root/data" "$pace" --station "$work/constituents.txt" 2460676.5 \
    "$repeats" >"$work/ours.$round.json"
  if [ -n "$baseline" ]; then
    "$baseline" "$root/data" "$pace" --station "$work/constituents.txt" 2460676.5 "$repeats" \
      >"$work/baseline.$round.json" 2>/dev/null
  fi
done
# Each side's best heights and best extremes over the rounds.
node - "$work" "$rounds" <<'JS'
const fs = require("fs");
const [work, rounds] = [process.argv[2], Number(process.argv[3])];
for (const side of ["peer", "ours", "baseline"]) {
  let best = null;
  for (let r = 1; r <= rounds; ++r) {
    const file = `${work}/${side}.${r}.json`;
    if (!fs.existsSync(file)) continue;
    const run = JSON.parse(fs.readFileSync(file, "utf8"));
    if (!best) { best = run; continue; }
    if (run.heights.seconds < best.heights.seconds) best.heights = run.heights;
    if (run.extremes.seconds < best.extremes.seconds) best.extremes = run.extremes;
  }
  if (best) fs.writeFileSync(`${work}/${side}.json`, JSON.stringify(best));
}
JS

node - "$work/peer.json" "$work/ours.json" "$pace" "$work/baseline.json" <<'JS'
const fs = require("fs");
const peer = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const ours = JSON.parse(fs.readFileSync(process.argv[3], "utf8"));
const pace = process.argv[4];
const f = (x, d = 3) => x.toPrecision(d);
const peerHps = peer.heights.points / peer.heights.seconds;
const oursHps = ours.heights.points / ours.heights.seconds;
const peerEps = peer.extremes.count / peer.extremes.seconds;
const oursEps = ours.extremes.count / ours.extremes.seconds;
console.log(`station ${peer.station}: peer ${peer.constituents} constituents, ours ${ours.constituents} (pace ${pace})`);
console.log(`heights, a year at 1 min (${peer.heights.points} / ${ours.heights.points} points):`);
console.log(`  peer  ${f(peer.heights.seconds * 1e3)} ms  ${f(peerHps)} heights/s  ${f(peer.heights.seconds * 1e9 / (peer.heights.points * peer.constituents))} ns per constituent-time`);
console.log(`  ours  ${f(ours.heights.seconds * 1e3)} ms  ${f(oursHps)} heights/s  ${f(ours.heights.seconds * 1e9 / (ours.heights.points * ours.constituents))} ns per constituent-time`);
console.log(`  ratio ${f(oursHps / peerHps)}`);
console.log(`high and low waters of the year (${peer.extremes.count} / ${ours.extremes.count}):`);
console.log(`  peer  ${f(peer.extremes.seconds * 1e3)} ms  ours ${f(ours.extremes.seconds * 1e3)} ms  ratio ${f(oursEps / peerEps)}`);
const base = JSON.parse(fs.readFileSync(process.argv[5], "utf8"));
if (base.heights) {
  console.log(`baseline: heights ${f(base.heights.seconds * 1e3)} ms (ratio ${f(base.heights.points / base.heights.seconds / peerHps)}), extremes ${f(base.extremes.seconds * 1e3)} ms (ratio ${f(base.extremes.count / base.extremes.seconds / peerEps)})`);
}
JS
