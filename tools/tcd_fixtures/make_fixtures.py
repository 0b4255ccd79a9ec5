#!/usr/bin/env python3
"""Writes the fixtures of the published yearly tables from Debian's xtide-data harmonics file
(a national service's harmonic constants and its yearly tables; US public domain data),
read through tcd-utils' restore_tide_db. Run by hand, never by CI:

    bash .ci/apt-install xtide-data tcd-utils
    python3 tools/tcd_fixtures/make_fixtures.py

writes tests/fixtures/tcd/yearly.csv (year,name,v0_plus_u,f,speed for every constituent of
the file in a few years: V0 + u at 0 h UT of January 1, f at the middle of the year) and
tests/fixtures/tcd/stations/*.json (a few reference stations' constants as the suite's
station files, phases on the station's time meridian as the file gives them)."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harmonics_dump  # noqa: E402

YEARS = (1850, 1950, 2000, 2024, 2050)
STATIONS = ("9446484", "9455920", "1612340", "9447130", "9414290", "8518750")
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "tests", "fixtures", "tcd")


def station_file(s):
    hot = s["hot"]
    units = {"feet": "ft", "meters": "m"}[s["units"]]
    doc = {
        "name": s["name"],
        "id": "noaa/" + hot["station_id"],
        "latitude": float(hot["latitude"]),
        "longitude": float(hot["longitude"]),
        "timezone": s["timezone"],
        "units": units,
        "nodal": "formulas",
        "z0": s["datum"],
        "datums": {"MLLW": 0.0},
        "phase_reference": "local",
        "time_meridian": 15 * s["meridian_hours"],
        "constituents": [{"name": n, "amplitude": a, "phase": p}
                         for n, (a, p) in s["constants"].items()],
    }
    return doc


def main():
    h = harmonics_dump.load()
    os.makedirs(os.path.join(OUT, "stations"), exist_ok=True)
    with open(os.path.join(OUT, "yearly.csv"), "w") as f:
        f.write("# The yearly tables of harmonics-dwf-20191229-free.tcd (Debian xtide-data), "
                "written by tools/tcd_fixtures/make_fixtures.py\n")
        f.write("year,name,v0_plus_u,f,speed\n")
        for y in YEARS:
            k = h.year_index(y)
            for n in h.names:
                f.write(f"{y},{n},{h.args[n][k]:.2f},{h.factors[n][k]:.4f},{h.speeds[n]:.7f}\n")
    wanted = set(STATIONS)
    for s in h.stations:
        sid = s["hot"].get("station_id")
        if sid in wanted and s["units"] in ("feet", "meters") and "Current" not in s["name"]:
            with open(os.path.join(OUT, "stations", f"noaa_{sid}.json"), "w") as f:
                json.dump(station_file(s), f, indent=1)
                f.write("\n")
            wanted.discard(sid)
    if wanted:
        sys.exit("stations not found: " + ", ".join(sorted(wanted)))


if __name__ == "__main__":
    main()
