#!/usr/bin/env python3
"""The accuracy of the suite's predictions against the published method, computed here on
its own from a national service's harmonics file (Debian's xtide-data, read through
tcd-utils' restore_tide_db): for each reference station, a year of 6-minute heights

    h(t) = Z0 + sum f_y H cos((V0 + u)_y + speed (t - January 1 of year y) - G),

(V0 + u)_y and f_y the file's yearly tables, G = kappa' - speed x (the time meridian in hours
east), and that year's high and low waters (the zeros of the analytic dh/dt, refined by
Newton's method), against the suite's `helixor.predict_grid` and `helixor.extremes` of the
same constants with the defaults (and, for comparison, with pace="every"). Run by hand:

    bash .ci/apt-install xtide-data tcd-utils
    PYTHONPATH=build/python python3 tools/tcd_fixtures/published_method.py [YEAR] [COUNT]

prints a table per station (RMS and maximum in mm, high and low waters' largest time
difference in minutes) and the totals."""

import math
import os
import sys
import warnings

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harmonics_dump  # noqa: E402
from make_fixtures import station_file  # noqa: E402

import helixor  # noqa: E402

FOOT_MM = 304.8


def jd_of(year):
    return float(helixor.julian_day(f"{year}/01/01"))


def published_series(h, s, year, jd):
    """Heights (station's units) and the constituents' terms at the instants jd (UT)."""
    k = h.year_index(year)
    start = jd_of(year)
    hours = (jd - start) * 24
    names = list(s["constants"])
    H = np.array([s["constants"][n][0] for n in names])
    kappa = np.array([s["constants"][n][1] for n in names])
    a = np.array([h.speeds[n] for n in names])
    vu = np.array([h.args[n][k] for n in names])
    f = np.array([h.factors[n][k] for n in names])
    G = kappa - a * s["meridian_hours"]
    phase0 = np.radians(vu - G)
    w = np.radians(a)
    return H * f, w, phase0, hours


def heights(amp, w, phase0, hours, z0):
    out = np.empty_like(hours)
    for i in range(0, len(hours), 4096):
        t = hours[i:i + 4096, None]
        out[i:i + 4096] = z0 + np.sum(amp * np.cos(w * t + phase0), axis=1)
    return out


def extremes(amp, w, phase0, hours, z0):
    """Turning points of the published curve: (hours, height, 'high'/'low')."""
    def d1(t):
        return -np.sum(amp * w * np.sin(w * t + phase0))

    def d2(t):
        return -np.sum(amp * w * w * np.cos(w * t + phase0))

    grid = hours
    slope = np.array([d1(t) for t in grid])
    out = []
    for i in np.nonzero(np.sign(slope[1:]) != np.sign(slope[:-1]))[0]:
        a, b = grid[i], grid[i + 1]
        t = a + (b - a) * slope[i] / (slope[i] - slope[i + 1])
        for _ in range(20):
            step = d1(t) / d2(t)
            t -= step
            if abs(step) < 1e-9:
                break
        t = min(max(t, a), b)
        value = z0 + np.sum(amp * np.cos(w * t + phase0))
        out.append((t, value, "high" if d2(t) < 0 else "low"))
    # The suite's ripple rule: of two adjacent turning points whose heights differ by less
    # than 1e-4 of the largest range (2 sum H), both dropped, as often as it applies.
    threshold = 1e-4 * 2 * np.sum(np.abs(amp))
    changed = True
    while changed:
        changed = False
        for i in range(len(out) - 1):
            if abs(out[i][1] - out[i + 1][1]) < threshold:
                del out[i:i + 2]
                changed = True
                break
    return out


def compare(h, s, year):
    doc = station_file(s)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        ours_station = helixor.Station(doc)
    start, end = jd_of(year), jd_of(year + 1)
    grid = helixor.predict_grid(ours_station, f"{year}/01/01", f"{year + 1}/01/01", 6.0)
    jd = grid["jd"][:-1]
    amp, w, phase0, hours = published_series(h, s, year, jd)
    theirs = heights(amp, w, phase0, hours, 0.0)
    row = {"name": s["name"], "id": s["hot"].get("station_id", ""), "n": len(s["constants"]),
           "skipped": len(ours_station.skipped)}
    for pace, key in ((None, "default"), ("every", "every")):
        ours = helixor.predict(ours_station, jd, pace=pace) if pace else grid["height"][:-1]
        d = (ours - theirs) * FOOT_MM
        row[key] = (math.sqrt(float(np.mean(d * d))), float(np.max(np.abs(d))))
    # High and low waters: each of the published ones matched with ours of its type.
    mine = helixor.extremes(ours_station, start, end)
    mine_h = (mine["jd"] - start) * 24
    minutes = []
    heights_mm = []
    for t, value, kind in extremes(amp, w, phase0, hours, 0.0):
        same = mine["type"] == kind
        if not np.any(same):
            continue
        j = np.argmin(np.abs(mine_h[same] - t))
        if abs(mine_h[same][j] - t) > 3:
            continue
        minutes.append(abs(mine_h[same][j] - t) * 60)
        heights_mm.append(abs(mine["height"][same][j] - value) * FOOT_MM)
    row["events"] = len(minutes)
    row["minutes"] = max(minutes) if minutes else float("nan")
    row["event_mm"] = max(heights_mm) if heights_mm else float("nan")
    row["range_mm"] = float(np.max(theirs) - np.min(theirs)) * FOOT_MM
    return row


def chosen(h, count):
    tide = [s for s in h.stations if s["units"] in ("feet", "meters") and "Current" not in s["name"]
            and len(s["constants"]) >= 20 and "station_id" in s["hot"]]
    tide.sort(key=lambda s: s["hot"]["station_id"])
    must = {"9455920", "9446484", "1612340", "9447130", "9414290", "8518750"}
    picked = [s for s in tide if s["hot"]["station_id"] in must]
    stride = max(1, len(tide) // max(1, count - len(picked)))
    for s in tide[::stride]:
        if s not in picked and len(picked) < count:
            picked.append(s)
    return picked


def main():
    year = int(sys.argv[1]) if len(sys.argv) > 1 else 2024
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 48
    h = harmonics_dump.load()
    rows = [compare(h, s, year) for s in chosen(h, count)]
    print(f"{'station':44s} {'id':8s} {'n':>4s} {'skip':>4s} {'rms':>7s} {'max':>7s}"
          f" {'rms every':>9s} {'max every':>9s} {'events':>6s} {'min':>6s} {'ev mm':>6s}")
    for r in rows:
        print(f"{r['name'][:44]:44s} {r['id']:8s} {r['n']:4d} {r['skipped']:4d}"
              f" {r['default'][0]:7.2f} {r['default'][1]:7.2f} {r['every'][0]:9.2f}"
              f" {r['every'][1]:9.2f} {r['events']:6d} {r['minutes']:6.2f} {r['event_mm']:6.2f}")
    for key in ("default", "every"):
        rms = [r[key][0] for r in rows]
        print(f"{key}: RMS median {np.median(rms):.2f} mm, largest {max(rms):.2f} mm; "
              f"max largest {max(r[key][1] for r in rows):.2f} mm")
    print(f"high and low waters: largest time difference {max(r['minutes'] for r in rows):.2f} min,"
          f" largest height difference {max(r['event_mm'] for r in rows):.2f} mm")
    print(f"stations: {len(rows)}, of them at or below 1 mm RMS: "
          f"{sum(r['default'][0] <= 1 for r in rows)}")


if __name__ == "__main__":
    main()
