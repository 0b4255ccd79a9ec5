"""The harmonic analysis against a plain NumPy least-squares fit, in one run:

    /usr/bin/python3 bench/analysis_vs_numpy.py [BUILD_DIR [DATA_DIR]]

bench_analysis (BUILD_DIR, default build/) makes a year of hourly heights with the 60
constituents the Rayleigh criterion keeps first for a year and writes them with the V0 + u
and f of every sample (fixed latitude factors); NumPy builds the same design matrix
[1, f cos(V0 + u), f sin(V0 + u)] from them and times numpy.linalg.lstsq on it (the design
given, its forming not counted); bench_analysis then times the suite's whole fit from the
times and heights alone (arguments, design, sequential QR, intervals, residual pass) on the
same file. NumPy runs on one thread of OpenBLAS: where BUILD_DIR/openblas holds the library
unpacked by bench/openblas.sh (the system's BLAS being the reference one), the script runs
itself again with it on the library path. Both figures are the best CPU time of a few runs (time.process_time for NumPy,
the process's CPU clock in bench_analysis); the script prints both, their ratio and the
largest difference of the amplitudes. Then the 19-year record of 6-minute heights with 59
constituents, Z0 and a trend (120 unknowns): CPU seconds and peak memory."""

import os
import subprocess
import sys
import tempfile
import time

import numpy as np


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    openblas = os.path.abspath(os.path.join(build, "openblas"))
    if os.path.isdir(openblas) and os.environ.get("LD_LIBRARY_PATH") != openblas:
        env = dict(os.environ, LD_LIBRARY_PATH=openblas, OPENBLAS_NUM_THREADS="1")
        os.execve(sys.executable, [sys.executable] + sys.argv, env)
    os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
    data = sys.argv[2] if len(sys.argv) > 2 else "data"
    exe = os.path.join(build, "bench_analysis")
    runs = 5
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "year.bin")
        subprocess.run([exe, "dump", data, "365", "60", "60", path], check=True)
        raw = np.fromfile(path, dtype=np.float64)
        n, p, _ = raw[:3].view(np.int64)
        n, p = int(n), int(p)
        at = 3 + p
        jd = raw[at:at + n]
        h = raw[at + n:at + 2 * n]
        phase = raw[at + 2 * n:at + 2 * n + n * p].reshape(n, p)
        f = raw[at + 2 * n + n * p:at + 2 * n + 2 * n * p].reshape(n, p)
        a = np.radians(phase)
        X = np.empty((n, 1 + 2 * p))
        X[:, 0] = 1
        X[:, 1::2] = f * np.cos(a)
        X[:, 2::2] = f * np.sin(a)
        best = float("inf")
        for _ in range(runs):
            t = time.process_time()
            x, *_ = np.linalg.lstsq(X, h, rcond=None)
            best = min(best, time.process_time() - t)
        out = subprocess.run([exe, "fit", data, path, str(runs)], check=True,
                             capture_output=True, text=True).stdout.split()
        suite = float(out[0])
        amplitudes = np.array([float(v) for v in out[1:]])
        numpy_amplitudes = np.hypot(x[1::2], x[2::2])
    print(f"a year of hourly heights: {n} samples, {p} constituents, {1 + 2 * p} unknowns")
    print(f"numpy.linalg.lstsq (design given): {best:.4f} s CPU")
    print(f"suite fit (from times and heights): {suite:.4f} s CPU")
    print(f"ratio suite / numpy: {suite / best:.3f} (at most 0.5 wanted)")
    print(f"largest amplitude difference: {np.max(np.abs(amplitudes - numpy_amplitudes)):.3g}")
    print(f"jd from {jd[0]} to {jd[-1]}")
    print("19 years of 6-minute heights, 59 constituents, Z0 and a trend:")
    sys.stdout.flush()
    subprocess.run([exe, "long", data, "19", "6", "59"], check=True)


if __name__ == "__main__":
    main()
