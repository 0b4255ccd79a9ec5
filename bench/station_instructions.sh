#!/usr/bin/env bash
# Instruction counts (valgrind --tool=callgrind) of finding a station in the shipped
# catalogue (build/station_search_cost): the catalogue opened (its index read), a search by
# text, the stations near a position, and a name resolved with its station parsed, each
# beside the baseline measured in the same run, one station file read and parsed (what
# --station FILE costs): the ratio is step / baseline. Each step's count is its process's
# less that of a process that reads the constituent model alone.
# Usage: bench/station_instructions.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
command -v valgrind >/dev/null || { echo "station_instructions.sh: valgrind is not installed" >&2; exit 1; }
[ -x "$build/station_search_cost" ] || { echo "station_instructions.sh: $build/station_search_cost is not built" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/out" \
    "$build/station_search_cost" "$root/data" "$@" >/dev/null 2>"$work/log"
  awk '/^(summary|totals):/ { print $2; exit }' "$work/out"
}
none=$(count none)
base=$(( $(count file "$root/tests/fixtures/peer/stations/ticon_brest_822_fra_uhslc_fd.json") - none ))
printf '%-28s %14s %8s\n' step instructions ratio
printf '%-28s %14d %8.2f\n' "baseline: brest.json read" "$base" 1
step() {
  local label="$1"
  shift
  local n=$(( $(count "$@") - none ))
  printf '%-28s %14d %8.2f\n' "$label" "$n" "$(echo "$n / $base" | bc -l)"
}
step "open" open
step "search brest" search brest
step "search sandy point" search "sandy point"
step "search alesund" search alesund
step "near 48.38,-4.49" near 48.38 -4.49
step "resolve Brest" resolve Brest
step "resolve noaa/9414290" resolve noaa/9414290
