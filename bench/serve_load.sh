#!/usr/bin/env bash
# Requests per second and latency of `helixor serve` on the loopback (wrk), beside its
# baseline from the same run: a path the service answers 404 with a short JSON body (the
# server, the routing and the log line, no computation), then a month's high and low waters
# of the New York fixture station, then of a secondary port of the shipped catalogue (its
# reference's tide with its offsets); 32 connections on the server's 32 workers (its default). Also the
# server's peak resident memory (VmHWM) after all three.
# Usage: bench/serve_load.sh [BUILD_DIR] [SECONDS]   (default: build, 10)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-10}"
command -v wrk >/dev/null || { echo "serve_load.sh: wrk is not installed" >&2; exit 1; }
work="$(mktemp -d)"
"$build/helixor" serve --port 0 \
  --catalogue "$root/tests/fixtures/peer/stations/noaa_8518750.json" 2>"$work/log" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  grep -q 'listening on' "$work/log" && break
  sleep 0.05
done
port=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/log" | head -1 | cut -d: -f2)
url="http://127.0.0.1:$port"
run() {
  echo "== $1"
  wrk -t4 -c32 -d"${seconds}s" --latency "$url$2" |
    grep -E 'requests in|Requests/sec|^ +(50|90|99)%|Non-2xx|Socket errors'
}
run "baseline: 404 of a path the service lacks" "/nothing"
run "a month's extremes" "/api/extremes?station=noaa/8518750&from=2024-03-01&to=2024-04-01"
run "a month's extremes, secondary port" \
  "/api/extremes?station=noaa/8514421&from=2024-03-01&to=2024-04-01"
grep -E 'VmHWM' "/proc/$pid/status"
