"""Timings of the Python module helixor (run with the build's module on the path):

    PYTHONPATH=build/python /usr/bin/python3 bench/python_module.py

node_factors for the 37 standard constituents at 1,000,000 instants, on one thread and on
the machine's threads, and arguments() for one case on the shipped data. Each figure is
the best of a few runs. Then predict() of a year at one-minute steps given as a regular
datetime64[ms] array (30 constituents, formulas, u and f at every time, one thread) beside
the C++ call of the same prediction (BUILD_DIR/prediction_cost --station, the best of its
runs) in the same run, and their ratio (1.2 at most wanted).

    PYTHONPATH=build/python /usr/bin/python3 bench/python_module.py [BUILD_DIR [DATA_DIR]]"""

import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

import helixor


def best(f, runs):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        f()
        times.append(time.perf_counter() - t)
    return min(times)


def main():
    n = 1_000_000
    when = np.linspace(2415020.5, 2488069.5, n)  # 1900 to 2100
    print(f"machine threads: {os.cpu_count()}")
    for threads in (1, None):
        s = best(lambda: helixor.node_factors(when, threads=threads), 3)
        label = "1 thread" if threads == 1 else "all threads"
        print(f"node_factors, 37 constituents x {n:,} times, {label}: {s:.3f} s, "
              f"{s / (37 * n) * 1e9:.1f} ns per constituent-time, {s / n * 1e9:.0f} ns per time")
    s = best(lambda: helixor.arguments("2000/01/01", "2000/12/31", latitude=50.0), 50)
    print(f"arguments, one case (2000/01/01 to 2000/12/31, 50 N, shipped data): {s * 1e3:.2f} ms")
    s = best(lambda: helixor.elements("2000/01/01", "2000/12/31"), 50)
    print(f"elements, one case: {s * 1e6:.1f} us")


def predict_beside_the_cpp_call():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    data = sys.argv[2] if len(sys.argv) > 2 else "data"
    names = ["M2", "S2", "N2", "K2", "K1", "O1", "P1", "Q1", "M4", "MS4", "MN4", "M6", "2N2",
             "MU2", "NU2", "L2", "T2", "J1", "OO1", "M1", "MM", "MF", "SSA", "SA", "2Q1", "RHO1",
             "LDA2", "S4", "M3", "MK3"]
    rows = [(name, 1.2 / (1 + k), (37.0 * k + 11) % 360) for k, name in enumerate(names)]
    with tempfile.TemporaryDirectory() as tmp:
        lines = os.path.join(tmp, "station.txt")
        with open(lines, "w") as f:
            f.writelines(f"{n} {h} {g}\n" for n, h, g in rows)
        record = os.path.join(tmp, "station.json")
        with open(record, "w") as f:
            json.dump({"name": "Bench", "latitude": 50, "longitude": 0, "nodal": "formulas",
                       "constituents": [{"name": n, "amplitude": h, "phase": g}
                                        for n, h, g in rows]}, f)
        out = subprocess.run([os.path.join(build, "prediction_cost"), data, "every-time",
                              "--station", lines, "2460310.5", "5"],
                             check=True, capture_output=True, text=True).stdout
        cpp = json.loads(out)["heights"]["seconds"]
        station = helixor.read_station(record)
    times = np.datetime64("2024-01-01T00:00", "ms") + np.arange(525_600) * np.timedelta64(60_000, "ms")
    module = best(lambda: helixor.predict(station, times, nodal="formulas", pace="every",
                                          threads=1), 5)
    print(f"predict, a year at one minute as datetime64[ms], 30 constituents, one thread: "
          f"module {module * 1e3:.2f} ms, C++ call {cpp * 1e3:.2f} ms, "
          f"ratio {module / cpp:.3f} (at most 1.2 wanted)")


if __name__ == "__main__":
    main()
    predict_beside_the_cpp_call()
