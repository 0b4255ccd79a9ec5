#!/usr/bin/env bash
# The cost of a batch process in instructions (valgrind --tool=callgrind), beside its
# baseline from the same run: an empty C++ program built with the same flags
# (build/empty_program) plus the work the batch process does in main (its main's
# inclusive count, --toggle-collect=main). The limit is 1.3 times the baseline.
# Also shows the shared libraries each one loads, and the part of the batch process
# before main that is the C++ runtime's static initialisation (std::ios_base::Init).
# Then a short prediction: helixor predict for a day at 6-minute steps at a database station
# (its record as the database gives it, tests/fixtures/peer/stations/noaa_8518750.json),
# whole process against the empty program alone, limit 2.5 times.
# Usage: bench/process_cost.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
command -v valgrind >/dev/null || { echo "process_cost.sh: valgrind is not installed" >&2; exit 1; }
for exe in helixor empty_program; do
  [ -x "$build/$exe" ] || { echo "process_cost.sh: $build/$exe is not built" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
batch=("$build/helixor" table --data "$root/data" --from 2000/01/01 --to 2000/02/01 --latitude 50
  --format csv)

# Instructions of a run (all of it, or only inside the function given), from the
# callgrind file's summary line.
count() {
  local out="$1"
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>"$out.log"
  awk '/^summary:/ { print $2; exit }' "$out"
}
libraries() { ldd "$1" | grep -c '=>' || true; }

empty=$(count "$work/empty" "$build/empty_program")
process=$(count "$work/process" "${batch[@]}")
in_main=$(count "$work/main" --toggle-collect=main "${batch[@]}")
ios_init=$(callgrind_annotate --inclusive=yes "$work/process" 2>/dev/null |
  awk '/std::ios_base::Init::Init\(\)/ && !/=>/ { v = $1; gsub(",", "", v); print v; exit }')
baseline=$((empty + in_main))

printf 'empty C++ program:             %10d instructions, %2d shared libraries\n' "$empty" \
  "$(libraries "$build/empty_program")"
printf 'batch work in main:            %10d instructions\n' "$in_main"
printf 'baseline (empty + main):       %10d instructions\n' "$baseline"
printf 'batch process (helixor table): %10d instructions, %2d shared libraries\n' "$process" \
  "$(libraries "$build/helixor")"
printf '  of it std::ios_base::Init:   %10d instructions\n' "${ios_init:-0}"
table_ok=0
awk -v p="$process" -v b="$baseline" 'BEGIN {
  r = p / b
  printf "ratio process / baseline:      %10.3f (limit 1.300) %s\n", r, r <= 1.3 ? "ok" : "OVER"
  exit r <= 1.3 ? 0 : 1
}' || table_ok=1
short=("$build/helixor" predict --station "$root/tests/fixtures/peer/stations/noaa_8518750.json"
  --from 2024-03-09 --to 2024-03-10 --step 6m)
predict=$(count "$work/predict" "${short[@]}")
printf 'helixor predict, a day at 6 min: %8d instructions\n' "$predict"
awk -v p="$predict" -v b="$empty" 'BEGIN {
  r = p / b
  printf "ratio predict / empty program: %10.3f (limit 2.500) %s\n", r, r <= 2.5 ? "ok" : "OVER"
  exit r <= 2.5 ? 0 : 1
}' && exit "$table_ok"
