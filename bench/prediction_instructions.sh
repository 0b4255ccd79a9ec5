#!/usr/bin/env bash
# Instructions per constituent-time (valgrind --tool=callgrind) of one year at one-minute
# steps of a station of 50 constituents (build/prediction_cost), for each pace of u and f,
# beside the floor of one multiply-add per constituent-time measured in the same run, and
# the ratio of the two.
# Usage: bench/prediction_instructions.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
command -v valgrind >/dev/null || { echo "prediction_instructions.sh: valgrind is not installed" >&2; exit 1; }
[ -x "$build/prediction_cost" ] || { echo "prediction_instructions.sh: $build/prediction_cost is not built" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
collected() {
  valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect="$1" \
    "$build/prediction_cost" "$root/data" "$2" >/dev/null 2>"$work/log"
  awk '/^(summary|totals):/ { print $2; exit }' "$work/out"
}
ct=$((525600 * 50))
floor=$(collected 'floorYear*' interval)
printf '%-12s %14s %10s %8s\n' pace instructions per_ct ratio
printf '%-12s %14d %10.3f %8.2f\n' floor "$floor" "$(echo "$floor / $ct" | bc -l)" 1
for pace in interval daily every-time; do
  n=$(collected 'predictYear*' "$pace")
  printf '%-12s %14d %10.3f %8.2f\n' "$pace" "$n" "$(echo "$n / $ct" | bc -l)" "$(echo "$n / $floor" | bc -l)"
done
