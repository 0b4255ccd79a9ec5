#!/usr/bin/env bash
# Unpacks Debian's libopenblas0-pthread beside the benchmarks (BUILD_DIR/openblas), for
# bench/analysis_vs_numpy.py to run NumPy on OpenBLAS where the system's BLAS is the
# reference one; nothing is installed on the system.
# Usage: bench/openblas.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
dest="$build/openblas"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download libopenblas0-pthread >/dev/null)
dpkg -x "$work"/libopenblas0-pthread_*.deb "$work/root"
mkdir -p "$dest"
cp -a "$work"/root/usr/lib/*/openblas-pthread/. "$dest/"
echo "OpenBLAS unpacked in $dest"
