#!/usr/bin/env bash
# Instructions (callgrind) of 401 yearly cases of `helixor table`: in one process with
# --intervals (the data files read once) against the sum of 401 processes of one case each,
# both writing CSV to /dev/null, and the ratio of the two. Run by hand after a build:
#   bash bench/intervals.sh [BUILD_DIR] [JOBS]
# JOBS (default 1) runs that many single processes under callgrind at once; the counts do
# not depend on it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-1}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {  # the total instructions of the command "$@", its output thrown away
  local file
  file=$(mktemp "$out/cg.XXXXXX")
  valgrind --tool=callgrind --callgrind-out-file="$file" "$@" >/dev/null 2>&1
  awk '/^summary:/ {print $2}' "$file"
}
export -f count
export out

for ((y = 1700; y <= 2100; y++)); do echo "$y/01/01,$y/12/31,50"; done >"$out/years.txt"
one=$(count "$build/helixor" table --data data --intervals "$out/years.txt")
many=$(awk -F, '{print $1, $2}' "$out/years.txt" |
  xargs -P "$jobs" -n 2 bash -c 'count "$0" table --data data --from "$1" --to "$2" --latitude 50' \
    "$build/helixor" |
  awk '{n += $1} END {printf "%d", n}')
echo "401 cases in one --intervals run: $one  ($((one / 401)) a case)"
echo "401 runs of one case (sum):       $many  ($((many / 401)) a case)"
awk -v a="$one" -v b="$many" 'BEGIN { printf "ratio one run / 401 runs:         %.4f\n", a / b }'
