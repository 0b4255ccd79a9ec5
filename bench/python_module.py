"""Timings of the Python module helixor (run with the build's module on the path):

    PYTHONPATH=build/python /usr/bin/python3 bench/python_module.py

node_factors for the 37 standard constituents at 1,000,000 instants, on one thread and on
the machine's threads, and arguments() for one case on the shipped data. Each figure is
the best of a few runs."""

import os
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


if __name__ == "__main__":
    main()
