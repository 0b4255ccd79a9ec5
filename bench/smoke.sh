#!/usr/bin/env bash
# The quick benchmarks run once each as smoke tests (.ci/run): each must run to its end and
# exit 0; no figure is judged, for timings on a shared machine mean nothing. The timed runs
# with their baselines are the scripts beside this one, run by hand.
# Usage: bench/smoke.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() {
  echo "smoke: $*"
  "$@" >"$work/out" 2>&1 || { cat "$work/out" >&2; echo "smoke: failed: $*" >&2; exit 1; }
}
# Every Google benchmark of the suite, one iteration each (built when libbenchmark is there).
if [ -x "$build/suite_bench" ]; then
  run "$build/suite_bench" --benchmark_min_time=0
fi
# The analysis: a month of hourly heights written, read back and fitted; a short long record.
run "$build/bench_analysis" dump "$root/data" 30 60 8 "$work/month.bin"
run "$build/bench_analysis" fit "$root/data" "$work/month.bin" 1
run "$build/bench_analysis" long "$root/data" 1 60 8
# The prediction's cost program, each pace once.
for pace in every-time daily interval; do
  run "$build/prediction_cost" "$root/data" "$pace"
done
run "$build/empty_program"
echo "smoke: every quick benchmark ran"
