#!/usr/bin/python3
"""Compares the peer's single-constituent probes (probe.json of make_fixtures.mjs) with this
suite's V0, u and f: which nodal convention the peer's predictions follow, and its phase
sign and reference. Run by hand after make_fixtures.sh, with the module built:

    PYTHONPATH=build/python tools/peer_fixtures/analyse_conventions.py [tests/fixtures/peer/probe.json]

A probe is h(t) = f cos(V0 + u + speed t - g) with amplitude 1 and g = 0 or 90 degrees, so at
each instant f = hypot(h0, h90) and V0 + u = atan2(h90, h0) when the peer follows that form.
"""

import datetime
import json
import math
import sys

import helixor
import numpy as np


def wrap(angle):
    return (angle + 180.0) % 360.0 - 180.0


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "tests/fixtures/peer/probe.json"
    with open(path, encoding="utf-8") as f:
        probe = json.load(f)
    dates = [datetime.datetime.fromisoformat(t.replace("Z", "+00:00")).date() for t in probe["times"]]
    standard = set(helixor.node_factors(dates[0])["name"])
    print(f"{probe['peer']['predictor']}: {len(dates)} instants {dates[0]} to {dates[-1]}, 0 h UTC")
    print(f"{'name':5} {'conv':10} {'max|df|':>9} {'max|dphase|':>11} {'mean dphase':>11}  peer f range")
    for name, series in probe["constituents"].items():
        h0, h90 = np.array(series["phase0"]), np.array(series["phase90"])
        peer_f = np.hypot(h0, h90)
        peer_phase = np.degrees(np.arctan2(h90, h0))
        rows = {"formulas": [], "satellites": [], "omit": []}
        for k, day in enumerate(dates):
            for conv, sat in (("satellites", "latitude-factors"), ("omit", "omit")):
                kwargs = {"latitude": 45.0} if sat == "latitude-factors" else {}
                a = helixor.arguments(day, day, satellites=sat, **kwargs)
                i = list(a["name"]).index(name)
                rows[conv].append((a["v0"][i], a["u"][i], a["f"][i]))
            if name in standard:
                n = helixor.node_factors(day, name)
                rows["formulas"].append((rows["omit"][k][0], float(n["u"][0]), float(n["f"][0])))
        for conv, values in rows.items():
            if not values:
                continue
            v0, u, f = (np.array(x) for x in zip(*values))
            dphase = wrap(peer_phase - (v0 + u))
            print(f"{name:5} {conv:10} {np.max(np.abs(peer_f - f)):9.2e} {np.max(np.abs(dphase)):11.4f}"
                  f" {np.mean(dphase):11.4f}  {peer_f.min():.4f}-{peer_f.max():.4f}")


if __name__ == "__main__":
    main()
