"""Secondary ports beside a peer's (tests/fixtures/peer/subordinates.json: 24 subordinate
stations of an open tide database, on seven references among the station fixtures, with the
high and low waters that the predictor @neaps/tide-predictor gives from the reference's
constants and the port's offsets, heights above the reference's chart datum).

Both sides apply the same offsets to their own reference's high and low waters: each side's
secondary events are its reference events moved by exactly the time offsets, its heights
the ratios or differences of its reference heights. What separates the two sides' secondary
events is then what separates their references' (the peer's extremes lie up to 4.5 minutes
off its own curve, and its factors of O1, Q1, Mm and Mf differ: the station fixtures'
README), carried through the offsets unchanged in time and scaled by the ratio in height.

Run with -s to see the station table."""

import json
import pathlib

import numpy as np
import pytest

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "peer"
SUBORDINATES = json.loads((FIXTURES / "subordinates.json").read_text())
SECOND = 1 / 86400
MINUTE = 1 / 1440


def jd_of(times):
    t = np.array([x.rstrip("Z") for x in times], dtype="datetime64[ms]")
    return (t - np.datetime64("1970-01-01T00:00")) / np.timedelta64(1, "D") + 2440587.5


def events(list_):
    return (jd_of([e["time"] for e in list_]), np.array([e["height"] for e in list_]),
            np.array([e["type"] for e in list_]))


def nearest(jd, types, t, kind, within):
    """The index of the event of `kind` nearest to t within `within` days, or None."""
    d = np.where(types == kind, np.abs(jd - t), np.inf)
    k = int(np.argmin(d))
    return k if d[k] <= within else None


@pytest.fixture(scope="module")
def comparison(helixor):
    span = jd_of([SUBORDINATES["span"]["start"], SUBORDINATES["span"]["end"]])
    refs = {rid: helixor.read_station(FIXTURES / r["station_file"])
            for rid, r in SUBORDINATES["references"].items()}
    rows = []
    for s in SUBORDINATES["subordinates"]:
        record = s["station"]
        rid = record["offsets"]["reference"]
        ref = refs[rid]
        port = helixor.Station(record, reference=ref)
        ours = helixor.extremes(port, span[0], span[1], pace="every")
        our_ref = helixor.extremes(ref, span[0] - 1, span[1] + 1, datum="chart", pace="every")
        rows.append(dict(record=record, ours=(ours["jd"], ours["height"], ours["type"]),
                         our_ref=(our_ref["jd"], our_ref["height"], our_ref["type"]),
                         peer=events(s["extremes"]),
                         peer_ref=events(SUBORDINATES["references"][rid]["extremes"])))
    return rows


def offsets_of(record, kind):
    o = record["offsets"]
    ratio = o["height"].get("type", "ratio") == "ratio"
    return o["time"][kind] * MINUTE, ratio, o["height"][kind]


def test_twenty_or_more_secondary_ports_of_both_kinds(comparison):
    assert len(comparison) >= 20
    kinds = [r["record"]["offsets"]["height"]["type"] for r in comparison]
    assert kinds.count("ratio") >= 10 and kinds.count("fixed") >= 5


def test_both_sides_apply_the_offsets_to_their_own_references_events(comparison):
    for r in comparison:
        rec = r["record"]
        for side, ref in (("ours", "our_ref"), ("peer", "peer_ref")):
            jd, h, types = r[side]
            rjd, rh, rtypes = r[ref]
            assert len(jd) >= 10, (rec["id"], side)
            for t, height, kind in zip(jd, h, types):
                dt, ratio, by = offsets_of(rec, kind)
                k = nearest(rjd, rtypes, t - dt, kind, SECOND)
                assert k is not None, (rec["id"], side, kind, t)
                expected = rh[k] * by if ratio else rh[k] + by
                assert height == pytest.approx(expected, abs=1e-9), (rec["id"], side, t)


def test_the_two_sides_differ_as_their_references_do(comparison):
    table = []
    for r in comparison:
        rec = r["record"]
        jd, h, types = r["ours"]
        pjd, ph, ptypes = r["peer"]
        dts, dhs, matched = [], [], 0
        for t, height, kind in zip(pjd, ph, ptypes):
            k = nearest(jd, types, t, kind, 30 * MINUTE)
            if k is None:
                continue
            matched += 1
            dt, ratio, by = offsets_of(rec, kind)
            # The same events of the references, before the offsets.
            rk = nearest(r["our_ref"][0], r["our_ref"][2], jd[k] - dt, kind, SECOND)
            pk = nearest(r["peer_ref"][0], r["peer_ref"][2], t - dt, kind, SECOND)
            assert rk is not None and pk is not None, (rec["id"], t)
            ref_dt = r["our_ref"][0][rk] - r["peer_ref"][0][pk]
            ref_dh = r["our_ref"][1][rk] - r["peer_ref"][1][pk]
            # Times: the port's difference is the references' to within a second.
            assert abs((jd[k] - t) - ref_dt) < SECOND, (rec["id"], t)
            # Heights: the references' difference, scaled by a ratio, unchanged by a difference.
            assert h[k] - height == pytest.approx(ref_dh * (by if ratio else 1), abs=1e-9)
            dts.append((jd[k] - t) / MINUTE)
            dhs.append(h[k] - height)
        # Nearly every event of the peer has its match (the peer leaves out a turning point
        # now and then, and the span's ends cut differently).
        assert matched >= len(pjd) - 2, rec["id"]
        table.append((rec["id"], rec["name"], rec["offsets"]["height"]["type"], len(pjd),
                      len(jd), matched, float(np.max(np.abs(dts))), float(np.max(np.abs(dhs)))))
    print("\n| Station | Name | Heights | Peer events | Ours | Matched | max abs dt (min) | "
          "max abs dh (m) |\n|---|---|---|---|---|---|---|---|")
    for row in table:
        print("| %s | %s | %s | %d | %d | %d | %.2f | %.4f |" % row)
