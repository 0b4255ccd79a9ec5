"""The module's predictions beside a peer's (tests/fixtures/peer: 37 stations of an open tide
database with the predictor @neaps/tide-predictor's heights every 6 minutes over 3 days and
its high and low waters). Both sides use the same constants and the standard formulas for
f and u; what is left is named: the constituents the suite's model lacks (the peer predicts
them, this suite skips them), the peer's own factors of some constituents (the fixture's
README: Mm and Mf 7 to 9 per cent, O1 and Q1 1 per cent; measured here on its year series:
M3 turned 180 degrees, OO1 and J1), and the peer's extremes, up to 269 s off its own curve.

Run with -s to see the station table; it is also written to the test's tmp dir."""

import json
import math
import pathlib
import warnings

import numpy as np
import pytest

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "peer"
MANIFEST = json.loads((FIXTURES / "manifest.json").read_text())
STATIONS = [s["file"] for s in MANIFEST["stations"]]

# Largest |f_peer e^{iu_peer} - f e^{iu}| per unit amplitude of the peer's factors against
# the formulas: f and u differences of the fixture README's table (|df| + |du| in radians);
# M3, OO1, J1 and M1 as the year series show (year_mismatch below), rounded up.
PEER_FACTORS = {
    "M2": 4.0e-4 + math.radians(0.04), "N2": 4.0e-4 + math.radians(0.06),
    "K2": 9.6e-4 + math.radians(0.10), "K1": 1.8e-4 + math.radians(0.02),
    "O1": 1.0e-2 + math.radians(0.10), "Q1": 1.0e-2 + math.radians(0.10),
    "M4": 8.3e-4 + math.radians(0.08), "MS4": 4.0e-4 + math.radians(0.04),
    "MM": 7.4e-2 + math.radians(0.01), "MF": 8.5e-2 + math.radians(0.15),
    "S2": math.radians(0.0005), "P1": math.radians(0.0005), "SA": math.radians(0.0005),
    "M3": 2.0, "OO1": 0.13, "J1": 0.09,
    # Its M1 turns at another speed (0.005 deg/h from ours over the year): any phase.
    "M1": 2.0,
}
# Every other constituent: the peer's factors are not documented; 2 per cent in f and 1
# degree in u (the spread of the documented ones, O1's 1 per cent doubled).
OTHER_FACTORS = 0.02 + math.radians(1.0)
# Compounds of the 120-constituent station whose argument the peer forms otherwise, as its
# year series shows: 90 degrees (|1 - i|) and 180 degrees.
PEER_COMPOUNDS = {"MP1": math.sqrt(2), "MSK5": math.sqrt(2), "ML4": 2.0, "3ML8": 2.0,
                  "SO1": 0.2, "SIGMA1": 0.2}


def helixor_jd(t):
    return (t - np.datetime64("1970-01-01T00:00")) / np.timedelta64(1, "D") + 2440587.5


def utc(times):
    return np.array([t.rstrip("Z") for t in times], dtype="datetime64[ms]")


def fixture(name):
    return json.loads((FIXTURES / name).read_text())


def shared_station(helixor, data, drop=()):
    """The record with only what both sides predict from: without the constituents the peer
    gives no tide for (both skip them); and the constituents the suite skips, with their
    amplitudes, from its warning."""
    record = dict(data["station"])
    unknown = {c["name"] for c in data["derived"]["unknown_to_peer"]} | set(drop)
    record["harmonic_constituents"] = [
        c for c in record["harmonic_constituents"] if c["name"] not in unknown]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        station = helixor.Station(record)
    assert all(issubclass(w.category, helixor.SkippedConstituentWarning) for w in caught)
    return station, record


def in_peer_m3(helixor, record):
    """The station with M3's phase turned 180 degrees: the peer's M3."""
    turned = dict(record)
    turned["harmonic_constituents"] = [
        dict(c, phase=(c["phase"] + 180) % 360) if c["name"].upper() == "M3" else c
        for c in record["harmonic_constituents"]]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", helixor.SkippedConstituentWarning)
        return helixor.Station(turned)


def compare(helixor, name):
    data = fixture(name)
    station, record = shared_station(helixor, data)
    times = utc(data["prediction"]["times"])
    peer = np.array(data["prediction"]["heights"])
    # f and u at every instant on both sides: the differences are the factors' and the
    # constituents', not the pace's.
    ours = helixor.predict(station, times, nodal="formulas", pace="every")
    diff = ours - peer
    turned = helixor.predict(in_peer_m3(helixor, record), times, nodal="formulas", pace="every") - peer
    # Without Mm and Mf on our side: their share.
    lean, _ = shared_station(helixor, data, drop=[c["name"] for c in record["harmonic_constituents"]
                                                   if c["name"].upper() in ("MM", "MF")])
    without = helixor.predict(lean, times, nodal="formulas", pace="every")
    mm_mf = ours - without
    # Extremes: each of the peer's matched with ours of its type nearest in time.
    span = data["extremes"]["options"]
    start, end = utc([span["start"]])[0], utc([span["end"]])[0]
    ext = helixor.extremes(station, start, end, nodal="formulas", pace="every")
    # Matched over an hour more either side: an extreme of the peer's a few minutes from the
    # span's end may be ours just past it.
    hour = np.timedelta64(1, "h")
    wide = helixor.extremes(station, start - hour, end + hour, nodal="formulas", pace="every")
    minutes, heights, shifts = [], [], []
    for event in data["extremes"]["events"]:
        t = utc([event["time"]])[0]
        same = wide["type"] == event["type"]
        k = np.argmin(np.abs(wide["time"][same] - t))
        minutes.append(abs((wide["time"][same][k] - t) / np.timedelta64(1, "s")) / 60)
        heights.append(wide["height"][same][k] - event["height"])
        # A height difference d(t) moves a turning point of h by about d'/h'' there: from the
        # 6-minute series (0.1 h) at the sample nearest the event, in minutes.
        i = int(np.clip(np.argmin(np.abs(times - t)), 1, len(times) - 2))
        rate = (diff[i + 1] - diff[i - 1]) / 0.2
        curvature = (ours[i + 1] - 2 * ours[i] + ours[i - 1]) / 0.01
        shifts.append(60 * abs(rate) / max(abs(curvature), 1e-6))
    amplitudes = {c["canonical"].upper(): c["amplitude"] for c in station.constituents}
    bound = sum(c["amplitude"] for c in station.skipped)
    for c, H in amplitudes.items():
        bound += H * PEER_FACTORS.get(c, PEER_COMPOUNDS.get(c, OTHER_FACTORS))
    return {
        "name": data["station"]["name"], "data": data, "station": station, "ext": ext,
        "rms": 1e3 * np.sqrt(np.mean(diff**2)), "max": 1e3 * np.max(np.abs(diff)),
        "rms_m3": 1e3 * np.sqrt(np.mean(turned**2)), "max_m3": 1e3 * np.max(np.abs(turned)),
        "mm_mf": 1e3 * np.max(np.abs(mm_mf)),
        "rms_without_mm_mf": 1e3 * np.sqrt(np.mean((turned - mm_mf) ** 2)),
        "skipped": station.skipped, "skipped_mm": 1e3 * sum(c["amplitude"] for c in station.skipped),
        "bound": 1e3 * bound + 1.0, "diff": diff, "ours": ours,
        "minutes": np.array(minutes), "heights_mm": 1e3 * np.array(heights),
        "shifts": np.array(shifts),
        "amplitudes": amplitudes,
    }


@pytest.fixture(scope="module")
def table(helixor):
    return [compare(helixor, name) for name in STATIONS]


def test_heights_within_what_the_named_differences_allow(table):
    # |ours - peer| <= the skipped constituents' amplitudes + sum H x (the peer's factor
    # difference) + 1 mm; at stations with none skipped and (nearly) no M3, Mm, Mf or M1 a
    # few mm (Galveston, Pensacola, Honolulu) and their M1: ours is the published tables'
    # (f up to 2.3, 20 degrees on, README), up to 1.4 H from the peer's.
    for row in table:
        assert row["max"] <= row["bound"], (row["name"], row["max"], row["bound"])
    plain = [row for row in table if not row["skipped"] and sum(
        row["amplitudes"].get(k, 0) * PEER_FACTORS[k] for k in ("M3", "MM", "MF")) < 3e-3
        and row["amplitudes"].get("M1", 0) <= 0.005]
    assert len(plain) >= 3
    for row in plain:
        m1 = 1e3 * 1.4 * row["amplitudes"].get("M1", 0)
        assert row["rms"] < 4 + m1 / math.sqrt(2) and row["max"] < 6 + m1, row["name"]
    # The peer's M3 is 180 degrees from this suite's (3/2 of M2's argument): turning it
    # takes most of the difference where M3 is large (New York, Brest: RMS 14.1 -> 3.9 and
    # 25 -> 7 mm; New York's rest is mostly its M1, the published tables' on our side).
    by_name = {r["name"]: r for r in table}
    assert by_name["New York (The Battery)"]["rms_m3"] < by_name["New York (The Battery)"]["rms"] / 3
    assert by_name["Brest"]["rms_m3"] < by_name["Brest"]["rms"] / 3


def test_extremes_match_within_the_peers_documented_offset(table):
    for row in table:
        # 269 s of the peer's own (fixture README) plus twice the shift of the turning point
        # by the height difference, and half a minute.
        assert np.all(row["minutes"] <= 269 / 60 + 2 * row["shifts"] + 0.5), (
            row["name"], row["minutes"], row["shifts"])
        assert np.max(np.abs(row["heights_mm"])) <= row["max"] + 0.6 + 1.0, row["name"]
        # Every extreme of ours that the peer lacks (none of its type within 30 minutes) is a
        # turning point its own 6-minute series has and its extremes leave out (Jakarta's
        # 6-mm high: its time is loose, ours 13 minutes from its series'), or lies within 30
        # minutes of the span's ends.
        span = row["data"]["extremes"]["options"]
        start, end = (helixor_jd(utc([span[k]])[0]) for k in ("start", "end"))
        events = row["data"]["extremes"]["events"]
        missing = row["data"]["extremes"]["series_turning_points_without_event"]
        # (Not where our M1, the published tables', is 5 mm or more: the curves part there.)
        if row["amplitudes"].get("M1", 0) >= 0.005:
            continue
        for jd, kind in zip(row["ext"]["jd"], row["ext"]["type"]):
            peer = helixor_jd(utc([e["time"] for e in events if e["type"] == kind]))
            if np.min(np.abs(peer - jd)) <= 1 / 48 or min(jd - start, end - jd) <= 1 / 48:
                continue
            known = helixor_jd(utc([m["time"] for m in missing if m["type"] == kind]))
            assert len(known) and np.min(np.abs(known - jd)) <= 1 / 48, (row["name"], jd)


def year_mismatch(helixor, name, drift=False):
    """Over the peer's year of hourly heights, the difference fitted as a sum over the
    station's constituents of c term(g) + s term(g + 90): (c, s) per constituent. The
    peer's term is then (1 - c) term(g) - s term(g + 90): c = 2, s = 0 is the peer's
    argument turned 180 degrees, c = -0.05 its f 5 per cent above ours. drift: also
    (c', s') of the same terms times the time from mid-year in half-years (a speed or a
    factor that changes within the year). Returns the fit and the RMS (mm) it leaves."""
    year = fixture(f"year/{name}")
    data = fixture(year["station_file"])
    station, record = shared_station(helixor, data)
    peer = np.array(year["heights"])
    jd = helixor.julian_day(utc([year["start"]])[0]) + np.arange(len(peer)) * (
        float(year["step_seconds"]) / 86400)
    diff = helixor.predict(station, jd, nodal="formulas", pace="every") - peer
    halves = (jd - jd.mean()) / 182.6
    columns = []
    for c in station.constituents:
        for turn in (0, 90):
            one = {"name": "x", "latitude": record["latitude"], "longitude": record["longitude"],
                   "constituents": [{"name": c["name"], "amplitude": c["amplitude"],
                                     "phase": (c["phase"] + turn) % 360}]}
            columns.append(helixor.predict(helixor.Station(one), jd, nodal="formulas", pace="every"))
            if drift:
                columns.append(columns[-1] * halves)
    a = np.array(columns).T
    fit, *_ = np.linalg.lstsq(a, diff, rcond=None)
    left = 1e3 * np.sqrt(np.mean((diff - a @ fit) ** 2))
    width = 4 if drift else 2
    return {c["canonical"].upper(): fit[width * k:width * (k + 1)]
            for k, c in enumerate(station.constituents)}, left


@pytest.mark.parametrize("name", ["noaa_9447130.json", "noaa_9455920.json",
                                  "ticon_karumba_63580_aus_bom.json"])
def test_the_year_series_names_the_peers_own_factors(helixor, name):
    fit, _ = year_mismatch(helixor, name)
    # M3 turned 180 degrees: the difference is twice our term.
    c, s = fit["M3"]
    assert abs(c - 2) < 0.1 and abs(s) < 0.1
    # The peer's f of O1 0.6 per cent above ours in 2024 (README: up to 1 per cent), Mf
    # 5.7 per cent above, OO1 12 per cent below.
    c, s = fit["O1"]
    assert 0.002 < -c < 0.011 and abs(s) < 0.002
    if "MF" in fit:
        assert 0.03 < -fit["MF"][0] < 0.085
    if "OO1" in fit:
        assert 0.08 < fit["OO1"][0] < 0.13


def test_at_a_station_of_known_constituents_the_named_ones_leave_under_a_millimetre(helixor):
    # Seattle (37 constituents, none skipped by either side): the year's 11.6 mm RMS is
    # all in the station's terms; the largest changing one is M1, whose phase against ours
    # turns by 0.38 rad in half a year (0.005 deg/h: the peer's M1 has another speed).
    fit, left = year_mismatch(helixor, "noaa_9447130.json", drift=True)
    assert left < 1.0
    drifts = {k: math.hypot(v[1], v[3]) * 1 for k, v in fit.items()}
    assert max(drifts, key=lambda k: drifts[k] * (k != "S1")) == "M1"
    assert 0.3 < drifts["M1"] < 0.45


def test_station_table(table, tmp_path):
    lines = ["| Station | RMS mm | max mm | M3 as the peer's: RMS mm | max mm | "
             "Mm+Mf max mm | skipped (mm of amplitude) | extremes: median min | max min | "
             "max height mm |", "|---|---|---|---|---|---|---|---|---|---|"]
    for r in table:
        skipped = ", ".join(c["name"] for c in r["skipped"])
        skipped = f"{skipped} ({r['skipped_mm']:.1f})" if skipped else "-"
        lines.append(
            f"| {r['name']} | {r['rms']:.1f} | {r['max']:.1f} | {r['rms_m3']:.1f} | "
            f"{r['max_m3']:.1f} | {r['mm_mf']:.1f} | {skipped} | "
            f"{np.median(r['minutes']):.2f} | {np.max(r['minutes']):.2f} | "
            f"{np.max(np.abs(r['heights_mm'])):.1f} |")
    text = "\n".join(lines) + "\n"
    (tmp_path / "peer_comparison.md").write_text(text)
    print("\n" + text)
    assert len(table) == 37
