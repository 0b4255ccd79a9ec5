#!/usr/bin/env bash
# Instructions (valgrind --tool=callgrind) of a harmonics file in TCD format: reading every
# station of the installed file (Debian's xtide-data, or FILE.tcd), and finding one station
# by its name among them, beside the baseline measured in the same run: reading the same
# station's constants from a suite JSON station file (tests/fixtures/tcd/san-francisco.json),
# with the ratios to it.
# Usage: bench/tcd_instructions.sh [BUILD_DIR] [FILE.tcd]   (default: build, the installed file)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
tcd="${2:-/usr/share/xtide/harmonics-dwf-20191229-free.tcd}"
command -v valgrind >/dev/null || { echo "tcd_instructions.sh: valgrind is not installed" >&2; exit 1; }
[ -x "$build/tcd_cost" ] || { echo "tcd_instructions.sh: $build/tcd_cost is not built" >&2; exit 1; }
[ -r "$tcd" ] || { echo "tcd_instructions.sh: no $tcd (install xtide-data)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
station="San Francisco, San Francisco Bay, California"
collected() {
  valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect="$1" \
    "$build/tcd_cost" "$root/data" "$tcd" "$station" \
    "$root/tests/fixtures/tcd/san-francisco.json" >/dev/null 2>"$work/log"
  awk '/^(summary|totals):/ { print $2; exit }' "$work/out"
}
base=$(collected 'readStationFileBaseline*')
printf '%-50s %14s %10s\n' what instructions ratio
printf '%-50s %14d %10.1f\n' "one station from its JSON file (baseline)" "$base" 1
for f in openTcdFile findTcdStation; do
  n=$(collected "$f*")
  case $f in
    openTcdFile) what="every station of $(basename "$tcd")" ;;
    findTcdStation) what="one station found by name among them" ;;
  esac
  printf '%-50s %14d %10.1f\n' "$what" "$n" "$(echo "$n / $base" | bc -l)"
done
