#!/usr/bin/env bash
# Instructions (callgrind) of 401 yearly cases of helixor.arguments: in one call with arrays
# of starts and ends, and in 401 calls of one case each, beside the cost of starting Python
# and importing NumPy and the module alone, which is taken off both. Run by hand after a build:
#   bash bench/many_cases.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export PYTHONPATH=$PWD/$build/python
count() {  # the total instructions of python3 running the code $1
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" /usr/bin/python3 -c "$1" >/dev/null 2>&1
  callgrind_annotate "$out" 2>/dev/null | sed -n 's/^ *\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' | tr -d ,
  rm -f "$out"
}
setup='import numpy, helixor
starts = ["%d/01/01" % y for y in range(1700, 2101)]
ends = ["%d/12/31" % y for y in range(1700, 2101)]'
base=$(count "$setup")
one=$(count "$setup
helixor.arguments(starts, ends, latitude=50)")
many=$(count "$setup
for s, e in zip(starts, ends): helixor.arguments(s, e, latitude=50)")
echo "start-up and imports:          $base"
echo "401 cases in one call:         $((one - base))  ($(( (one - base) / 401 )) a case)"
echo "401 calls of one case:         $((many - base))  ($(( (many - base) / 401 )) a case)"
awk -v a=$((one - base)) -v b=$((many - base)) 'BEGIN { printf "ratio one call / 401 calls:    %.3f\n", a / b }'
