#!/usr/bin/env bash
# Benchmarks of the batch path: the instructions of one library case (elements and both
# passes on the shipped data, no formatting) and of a whole `helixor table --format csv`
# process, counted by callgrind, and the wall time of the process averaged over runs.
# Usage: bench/table_process.sh [BUILD_DIR] (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
args=(table --data data --from 2000/01/01 --to 2000/12/31 --latitude 50 --format csv)

# Instructions inside runLibraryCase only, divided by the number of times it was called.
valgrind --tool=callgrind --callgrind-out-file="$out/lib" --toggle-collect='runLibraryCase*' \
  "$build/suite_bench" --benchmark_filter=BM_LibraryCase --benchmark_min_time=0 \
  >/dev/null 2>&1
total=$(awk '/^summary:/ {print $2}' "$out/lib")
id=$(grep -o '^fn=([0-9]*) runLibraryCase' "$out/lib" | grep -o '([0-9]*)')
calls=$(grep -A1 "^cfn=$id" "$out/lib" | awk '/^calls=/ {sub("calls=", "", $1); n += $1} END {print n}')
echo "library case: $((total / calls)) instructions per case ($total in $calls calls)"

valgrind --tool=callgrind --callgrind-out-file="$out/proc" "$build/helixor" "${args[@]}" \
  >/dev/null 2>&1
echo "helixor table --format csv: $(awk '/^summary:/ {print $2}' "$out/proc") instructions per process"

n=200
start=$(date +%s%N)
for ((k = 0; k < n; k++)); do "$build/helixor" "${args[@]}" >/dev/null; done
end=$(date +%s%N)
echo "helixor table --format csv: $(((end - start) / n / 1000)) microseconds wall time per process (mean of $n)"
