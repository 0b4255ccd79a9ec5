"""Stations and the prediction in the module, checked against what needs no peer: one
constituent is f H cos(V0 + u - g) with arguments_at's values, M2 + S2 has its springs where
the arguments meet, the extremes are the turning points of a 1-second series, and a
prediction at times of a zone is the UTC one at the same instants."""

import datetime
import errno
import json
import os
import subprocess
import warnings
import zoneinfo

import numpy as np
import pytest

# A station of three constituents, one of them (XYZ9) no model has.
RECORD = {
    "name": "Test Harbour",
    "latitude": 50.0,
    "longitude": -4.0,
    "z0": 3.0,
    "datums": {"MLLW": 0.8, "MHHW": 5.1},
    "constituents": [
        {"name": "M2", "amplitude": 1.5, "phase": 120.0},
        {"name": "K1", "amplitude": 0.3, "phase": 40.0},
        {"name": "XYZ9", "amplitude": 0.0123, "phase": 10.0},
    ],
}


def station(helixor, constituents, latitude=50.0):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        return helixor.Station({"name": "x", "latitude": latitude, "longitude": 0.0,
                                "constituents": constituents})


def test_station_from_dict_and_file_warns_of_skipped(helixor, tmp_path):
    path = tmp_path / "station.json"
    path.write_text(json.dumps(RECORD))
    for make in (lambda: helixor.Station(RECORD), lambda: helixor.read_station(path),
                 lambda: helixor.read_station(str(path))):
        with pytest.warns(helixor.SkippedConstituentWarning, match=r"XYZ9 \(amplitude 0\.0123 m"):
            s = make()
        assert [c["name"] for c in s.constituents] == ["M2", "K1"]
        assert s.skipped[0]["name"] == "XYZ9" and s.skipped[0]["amplitude"] == 0.0123
        assert (s.name, s.latitude, s.z0, s.units) == ("Test Harbour", 50.0, 3.0, "m")
    with pytest.raises(ValueError, match="XYZ9"):
        helixor.read_station(path, strict=True)
    with pytest.raises(ValueError, match="XYZ9"):
        helixor.Station(RECORD, strict=True)
    with pytest.raises(FileNotFoundError):
        helixor.read_station(tmp_path / "missing.json")


def test_read_station_refuses_what_is_no_station_file(helixor, tmp_path):
    path = tmp_path / "station.json"
    path.write_text(json.dumps(RECORD))
    # A directory, as open() says it, not a failure of the C++ stream beneath.
    with pytest.raises(IsADirectoryError) as caught:
        helixor.read_station(tmp_path)
    assert caught.value.filename == tmp_path
    # Endless zeros are not read until memory runs out.
    with pytest.raises(OSError, match="/dev/zero: is not a regular file"):
        helixor.read_station("/dev/zero")
    # The name up to the NUL is a station file; the whole name is none, as for open().
    for name in (str(path) + "\0.bak", os.fsencode(path) + b"\0.bak"):
        with pytest.raises(ValueError, match="NUL"):
            helixor.read_station(name)
        with pytest.raises(ValueError):
            open(name)


def test_bad_arguments_say_why(helixor):
    s = station(helixor, [{"name": "M2", "amplitude": 1.0, "phase": 0.0}])
    bad = [
        (lambda: helixor.Station([1, 2]), "dict"),
        (lambda: helixor.Station({"name": "x", "latitude": 1, "longitude": 1,
                                         "constituents": [{"name": "M2"}]}), "amplitude"),
        (lambda: helixor.Station({"name": "x", "constituents": [
            {"name": "M2", "amplitude": float("nan"), "phase": 0}]}), "JSON"),
        (lambda: helixor.predict(s, [2460000.5], nodal="schureman"), "nodal"),
        (lambda: helixor.predict(s, [2460000.5], pace="hourly"), "pace"),
        (lambda: helixor.predict(s, [2460000.5], datum="MLLW"), "no datum"),
        (lambda: helixor.predict(s, [np.nan]), "times"),
        (lambda: helixor.predict(s, [2460000.5], threads=0), "threads"),
        (lambda: helixor.predict_grid(s, "2024/01/02", "2024/01/01", 6), "before"),
        (lambda: helixor.predict_grid(s, "2024/01/01", "2024/01/02", 0), "step_minutes"),
        (lambda: helixor.predict_grid(s, "2000/01/01", "2999/01/01", 0.001), "steps"),
        (lambda: helixor.extremes(s, "2024/01/02", "2024/01/01"), "before"),
        (lambda: helixor.extremes(s, "2024/01/01", "2024/01/02", ripple=-1), "ripple"),
        (lambda: helixor.datums(s, 2024, years=0), "years"),
        (lambda: helixor.datums(s, "2024"), "from_year"),
        (lambda: helixor.predict(station(helixor, [{"name": "M2", "amplitude": 1, "phase": 0}],
                                         latitude=0.0), [2460000.5], nodal="satellites"),
         "satellites"),
    ]
    for call, reason in bad:
        with pytest.raises(ValueError, match=reason):
            call()


@pytest.mark.parametrize("nodal", ["satellites", "formulas"])
@pytest.mark.parametrize("name", ["M2", "K1", "MF", "M4", "2N2"])
def test_one_constituent_is_a_pure_cosine(helixor, name, nodal):
    # h = f H cos(V0 + u - g) with V0, u, f of arguments_at at each instant, under the same
    # convention, on a regular grid (the recurrence) and at scattered instants (the direct sum).
    H, g = 0.8, 57.0
    s = station(helixor, [{"name": name, "amplitude": H, "phase": g}])
    grid = helixor.julian_day("2024/03/01") + np.arange(2000) / 144.0
    scattered = np.sort(helixor.julian_day("2031/07/01") + np.random.default_rng(1).random(300) * 40)
    for times in (grid, scattered):
        latitude = 50.0 if nodal == "satellites" else None
        a = helixor.arguments_at(times, latitude=latitude, nodal=nodal, constituents=name)
        expected = a["f"][:, 0] * H * np.cos(np.radians(a["v0_plus_u"][:, 0] - g))
        got = helixor.predict(s, times, nodal=nodal, pace="every")
        assert np.max(np.abs(got - expected)) < 1e-6 * H, name


@pytest.mark.parametrize("name", ["M2", "K1", "MF", "L2", "2N2"])
def test_the_formulas_take_the_yearly_pace_by_default(helixor, name):
    # Under the formulas u and f are those of the middle of each UT calendar year (the
    # published tables' pace), V0 that of the instant: h = f(mid) H cos(V0(t) + u(mid) - g),
    # across New Year each year's own.
    H, g = 0.8, 57.0
    s = station(helixor, [{"name": name, "amplitude": H, "phase": g}])
    times = helixor.julian_day("2023/12/25") + np.arange(2000) / 144.0
    a = helixor.arguments_at(times, nodal="formulas", constituents=name)
    year = np.where(times < helixor.julian_day("2024/01/01"), 2023, 2024)
    middle = {y: 0.5 * (helixor.julian_day(f"{y}/01/01") + helixor.julian_day(f"{y + 1}/01/01"))
              for y in (2023, 2024)}
    at = {y: helixor.arguments_at([middle[y]], nodal="formulas", constituents=name)
          for y in (2023, 2024)}
    f = np.array([at[y]["f"][0, 0] for y in year])
    u = np.array([at[y]["u"][0, 0] for y in year])
    expected = f * H * np.cos(np.radians(a["v0"][:, 0] + u - g))
    for got in (helixor.predict(s, times), helixor.predict(s, times, pace="yearly"),
                helixor.predict(s, times, nodal="formulas", pace=None)):
        assert np.max(np.abs(got - expected)) < 1e-6 * H, name
    # Not the instant's factors (L2's u moves some 20 degrees in half a year).
    if name == "L2":
        assert np.max(np.abs(helixor.predict(s, times, pace="every") - got)) > 0.05 * H


def test_grid_and_direct_sum_and_predict_grid_agree(helixor):
    s = helixor.read_station(helixor_fixture("noaa_9447130.json"))
    g = helixor.predict_grid(s, "2024/01/01", "2024/02/01", 6.0)
    assert len(g["jd"]) == 31 * 240 + 1 and g["time"][-1] == np.datetime64("2024-02-01T00:00")
    direct = g["jd"].copy()
    direct[5] += 1e-6  # off the grid: every instant by the direct sum
    h_direct = helixor.predict(s, direct)
    h_grid = helixor.predict(s, g["time"])
    mask = np.arange(len(direct)) != 5
    assert np.max(np.abs(h_grid - g["height"])) < 1e-12
    assert np.max(np.abs(h_direct[mask] - h_grid[mask])) < 1e-8
    assert np.max(np.abs(helixor.predict(s, g["jd"], threads=4) - h_grid)) == 0
    # Heights above a datum are those about MSL moved by MSL - datum.
    above = helixor.predict(s, g["jd"][:100], datum="MLLW")
    assert np.allclose(above - h_grid[:100], s.datums["MSL"] - s.datums["MLLW"], atol=1e-12)
    assert helixor.predict(s, g["time"].reshape(-1, 1)[:10]).shape == (10, 1)


@pytest.mark.parametrize("unit,step", [("ms", 60_000), ("s", 360), ("us", 3_600_000_000),
                                       ("m", 1), ("ns", 7_000_000_000)])
def test_a_regular_datetime64_array_is_the_grid_of_its_julian_days(helixor, unit, step):
    # A regular datetime64 array goes to the grid from its ends without a Julian day per
    # instant: the same heights, bit for bit, as its Julian days give, in any shape, above a
    # datum too; one instant off the step and it is read instant by instant as before.
    s = helixor.read_station(helixor_fixture("noaa_9447130.json"))
    start = np.datetime64("2024-03-01T00:00", unit)
    times = start + np.arange(20_000) * np.timedelta64(step, unit)
    jd = helixor.julian_day(times)
    for datum in (None, "MLLW"):
        expected = helixor.predict(s, jd, datum=datum)
        assert (helixor.predict(s, times, datum=datum) == expected).all()
        two = helixor.predict(s, times.reshape(100, 200), datum=datum)
        assert two.shape == (100, 200) and (two.ravel() == expected).all()
    uneven = times.copy()
    uneven[7] += np.timedelta64(1, unit)
    assert (helixor.predict(s, uneven) == helixor.predict(s, helixor.julian_day(uneven))).all()


def helixor_fixture(name):
    from conftest import SOURCE_DIR

    return SOURCE_DIR / "tests" / "fixtures" / "peer" / "stations" / name


def test_m2_s2_springs_and_neaps_where_the_arguments_say(helixor):
    # With g = 0 for both, the high waters are a + b cos(D) high at springs (D = 0, the two
    # arguments V0 + u equal) and a - b at neaps (D = 180): a = f H(M2), b = H(S2).
    s = station(helixor, [{"name": "M2", "amplitude": 1.0, "phase": 0.0},
                          {"name": "S2", "amplitude": 0.4, "phase": 0.0}])
    e = helixor.extremes(s, "2024/01/01", "2024/03/01", nodal="formulas", pace="every")
    highs = e["jd"][e["type"] == "high"]
    heights = e["height"][e["type"] == "high"]
    a = helixor.arguments_at(highs, latitude=50.0, nodal="satellites", constituents="M2,S2")
    m2, s2 = a["v0_plus_u"][:, 0], a["v0_plus_u"][:, 1]
    f = helixor.node_factors(highs, constituents="M2")["f"][:, 0]
    d = np.radians(s2 - m2)
    envelope = np.sqrt(f**2 + 0.16 + 2 * 0.4 * f * np.cos(d))
    assert np.max(np.abs(heights - envelope)) < 2e-3
    # The four highest and lowest high waters of each fortnight at the instants of D = 0
    # and D = 180 degrees, within the half-day between high waters.
    hours = np.arange(0, 60 * 24) / 24.0
    jd = helixor.julian_day("2024/01/01") + hours
    b = helixor.arguments_at(jd, latitude=50.0, nodal="satellites", constituents="M2,S2")
    diff = (b["v0_plus_u"][:, 1] - b["v0_plus_u"][:, 0] + 180) % 360 - 180
    springs = jd[1:][(np.sign(diff[1:]) != np.sign(diff[:-1])) & (np.abs(diff[1:]) < 90)]
    neaps = jd[1:][(np.abs(diff[1:]) > 90) & (np.sign(diff[1:]) != np.sign(diff[:-1]))]
    assert len(springs) == 4 and len(neaps) == 4
    for t in springs:
        near = np.abs(highs - t) < 7
        assert abs(highs[near][np.argmax(heights[near])] - t) < 0.55
    for t in neaps:
        near = np.abs(highs - t) < 7
        assert abs(highs[near][np.argmin(heights[near])] - t) < 0.55


def test_extremes_are_the_turning_points_of_a_one_second_series(helixor):
    s = helixor.read_station(helixor_fixture("noaa_9447130.json"))
    e = helixor.extremes(s, "2024/03/09", "2024/03/12")
    assert len(e["jd"]) == 11 and set(e["type"]) == {"high", "low"}
    for jd, h, kind in zip(e["jd"], e["height"], e["type"]):
        t = jd + np.arange(-1200, 1201) / 86400.0
        series = helixor.predict(s, t)
        k = np.argmax(series) if kind == "high" else np.argmin(series)
        assert 0 < k < len(t) - 1  # a turning point, not the window's edge
        assert abs(t[k] - jd) * 86400 <= 1.0
        assert abs(series[k] - h) < 1e-6
    assert np.all(np.diff(e["jd"]) > 0)
    # datetime64 and Julian days name the same instants.
    back = helixor.julian_day(e["time"])
    assert np.max(np.abs(back - e["jd"])) * 86400 < 1e-3


def test_times_of_a_zone_are_the_utc_instants(helixor):
    # The module takes instants: an aware datetime of America/Los_Angeles, across the change
    # to daylight saving time on 2024-03-10, predicts the UTC instant it is.
    s = helixor.read_station(helixor_fixture("noaa_9447130.json"))
    zone = zoneinfo.ZoneInfo("America/Los_Angeles")
    start = datetime.datetime(2024, 3, 9, 20, 0, tzinfo=datetime.timezone.utc)
    utc = [start + datetime.timedelta(minutes=10 * k) for k in range(200)]
    local = [t.astimezone(zone) for t in utc]
    assert {t.utcoffset() for t in local} == {datetime.timedelta(hours=-8),
                                              datetime.timedelta(hours=-7)}
    assert np.array_equal(helixor.predict(s, local), helixor.predict(s, utc))
    # The local clock readings taken as UTC are the series shifted by the offset, to the
    # rounding of the Julian days (40 microseconds here: 1e-8 m of a tide of 1 m/h).
    naive = [t.replace(tzinfo=None) for t in local]
    shift = np.array([t.utcoffset().total_seconds() / 86400 for t in local])
    assert np.allclose(helixor.predict(s, helixor.julian_day(naive) - shift),
                       helixor.predict(s, utc), rtol=0, atol=1e-7)


def test_datums_of_one_constituent_are_its_amplitude_and_factor(helixor):
    # M2 alone, nodal formulas at every time: every high water is f H, every low -f H; over
    # 19 years the means of f, and HAT the largest f (1.0378 near the node's zero) times H.
    s = station(helixor, [{"name": "M2", "amplitude": 2.0, "phase": 33.0}])
    d = helixor.datums(s, 2000, years=19, nodal="formulas", pace="every")
    assert d["nodal"] == "formulas" and d["pace"] == "every"
    f = helixor.node_factors(helixor.julian_day("2000/01/01") + np.arange(0, 19 * 365.25, 0.5),
                             constituents="M2")["f"][:, 0]
    assert abs(d["MHW"] - 2 * f.mean()) < 2e-4 and abs(d["MLW"] + 2 * f.mean()) < 2e-4
    assert abs(d["MHHW"] - d["MHW"]) < 2e-3 and abs(d["MSL"]) < 1e-3 and abs(d["MTL"]) < 1e-4
    assert abs(d["HAT"] - 2 * f.max()) < 1e-4 and abs(d["LAT"] + 2 * f.max()) < 1e-4
    assert abs(d["highs"] - 19 * 365.25 * 24 / 12.4206012) < 2
    # By default the formulas' yearly pace, as the constants are predicted: each year's f of
    # its middle, so the means are those of the 19 years' f by their days, HAT the largest.
    y = helixor.datums(s, 2000, years=19, nodal="formulas")
    assert y["pace"] == "yearly"
    start = [helixor.julian_day(f"{k}/01/01") for k in range(2000, 2020)]
    days = np.diff(start)
    middle = 0.5 * (np.array(start[:-1]) + np.array(start[1:]))
    fy = helixor.node_factors(middle, constituents="M2")["f"][:, 0]
    mean = np.sum(fy * days) / np.sum(days)
    assert abs(y["MHW"] - 2 * mean) < 2e-5 and abs(y["MLW"] + 2 * mean) < 2e-5
    assert abs(y["HAT"] - 2 * fy.max()) < 1e-9 and abs(y["LAT"] + 2 * fy.max()) < 1e-9
    # A station's published datums come beside, on the same reference.
    p = helixor.read_station(helixor_fixture("noaa_9447130.json"))
    dp = helixor.datums(p, 2024, years=1, datum="MLLW")
    assert abs(dp["published"]["MLLW"]) < 1e-12 and abs(dp["MLLW"]) < 0.1


@pytest.mark.parametrize("call", [
    "helixor.predict(s, scattered)",  # the direct sum
    "helixor.predict(s, grid)",  # the recurrence
    "helixor.predict_grid(s, '2000/01/01', '2030/01/01', 1)",
    "helixor.extremes(s, '1600/01/01', '3600/01/01')",
])
def test_ctrl_c_stops_a_long_prediction_promptly(python_path, source_dir, call):
    # The signal comes while the call runs (its arguments are made before "started").
    import os
    import signal
    import subprocess
    import sys
    import time

    path = source_dir / "tests" / "fixtures" / "peer" / "stations" / "noaa_9455920.json"
    code = f"""
import warnings, numpy as np, helixor
warnings.simplefilter("ignore")
s = helixor.read_station({str(path)!r})
scattered = 2460000.5 + np.sort(np.random.default_rng(0).random(3_000_000)) * 3650
grid = 2400000.5 + np.arange(20_000_000) / 1440
print("started", flush=True)
try:
    {call}
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", flush=True)
"""
    env = dict(os.environ, PYTHONPATH=python_path)
    child = subprocess.Popen([sys.executable, "-c", code], env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "started\n"
    # Each call runs for a quarter of a second or more on one fast core: the signal comes
    # well inside it.
    time.sleep(0.1)
    child.send_signal(signal.SIGINT)
    sent = time.monotonic()
    out, err = child.communicate(timeout=120)
    took = time.monotonic() - sent
    assert out == "interrupted\n", err
    assert took < 2, f"the call went on for {took:.1f} s after Ctrl-C"


@pytest.mark.parametrize("fixture, reason", [
    ("database_subordinate.json",
     r"subordinate station test/haleiwa \(Haleiwa\): its reference station noaa/1612340 cannot "
     r"be found.*reference="),
])
def test_subordinate_without_reference_is_refused(helixor, source_dir,
                                                                       fixture, reason):
    # A subordinate station's constituents are its reference's: predicting them would give
    # the reference's tides, so without its reference it is refused.
    path = source_dir / "tests" / "batch" / "fixtures" / fixture
    with pytest.raises(ValueError, match=reason):
        helixor.read_station(path)
    with pytest.raises(ValueError, match=reason):
        helixor.Station(json.loads(path.read_text()))


def _secondary_catalogue(source_dir):
    path = source_dir / "tests" / "batch" / "fixtures" / "secondary_ports.json"
    return {r["name"]: r for r in json.loads(path.read_text())}


def test_a_secondary_port_is_its_references_tide_moved_by_its_offsets(helixor, source_dir):
    records = _secondary_catalogue(source_dir)
    harbour = helixor.Station(records["Harbour"])
    creek = helixor.Station(records["Creek"], reference=harbour)
    assert creek.reference == "test/harbour" and creek.chart_datum == "LAT"
    ref = helixor.extremes(harbour, "2024/03/31", "2024/04/06", datum="chart")
    sec = helixor.extremes(creek, "2024/04/01", "2024/04/05")
    assert len(sec["jd"]) >= 14
    for jd, h, kind in zip(sec["jd"], sec["height"], sec["type"]):
        minutes, ratio = (35, 1.2) if kind == "high" else (-20, 0.8)
        k = np.argmin(np.abs(ref["jd"] + minutes / 1440 - jd))
        assert ref["type"][k] == kind
        assert abs(ref["jd"][k] + minutes / 1440 - jd) < 1e-9
        assert h == pytest.approx(ratio * ref["height"][k], abs=1e-12)
    # The curve passes through them; a grid is the same curve.
    assert np.allclose(helixor.predict(creek, sec["jd"]), sec["height"], atol=1e-9)
    grid = helixor.predict_grid(creek, "2024/04/02", "2024/04/03", 30)
    assert np.allclose(grid["height"], helixor.predict(creek, grid["jd"]), atol=1e-7)
    # Its heights are above its chart datum only.
    with pytest.raises(ValueError, match="above its chart datum"):
        helixor.predict(creek, sec["jd"], datum="MSL")
    # A reference given to a station that is no subordinate is refused.
    with pytest.raises(ValueError, match="no subordinate"):
        helixor.Station(records["Plain"], reference=harbour)


def test_units_convert_at_the_international_foot(helixor, source_dir):
    records = _secondary_catalogue(source_dir)
    metres = helixor.Station(records["Harbour"])
    feet = helixor.Station(records["Harbour"], units="ft")
    assert metres.units == "m" and feet.units == "ft"
    at = [2460401.5, 2460401.8, 2460402.1]
    assert np.allclose(helixor.predict(feet, at) * 0.3048, helixor.predict(metres, at),
                       atol=1e-12)
    assert feet.datums["LAT"] == pytest.approx(1.5 / 0.3048)
    # A subordinate in feet takes its reference in feet, its differences in feet.
    quay = helixor.Station(records["Quay"], reference=metres)
    quay_m = helixor.Station(records["Quay"], reference=metres, units="m")
    assert quay.units == "ft" and quay_m.units == "m"
    assert np.allclose(helixor.predict(quay, at) * 0.3048, helixor.predict(quay_m, at),
                       atol=1e-9)
    with pytest.raises(ValueError, match="units"):
        helixor.Station(records["Harbour"], units="yd")


def test_datum_chart_is_the_stations_chart_datum(helixor, source_dir):
    records = _secondary_catalogue(source_dir)
    harbour = helixor.Station(records["Harbour"])
    at = [2460401.5, 2460401.8]
    assert np.allclose(helixor.predict(harbour, at, datum="chart"),
                       helixor.predict(harbour, at) + 1.5, atol=1e-12)
    assert np.allclose(helixor.predict(harbour, at, datum="msl"), helixor.predict(harbour, at))
    with pytest.raises(ValueError, match="names no chart datum"):
        helixor.predict(helixor.Station(records["Plain"]), at, datum="chart")


def test_a_current_station_gives_no_heights(helixor, source_dir):
    # A current station's constants are of a speed along its flood axis: never heights.
    path = source_dir / "tests" / "batch" / "fixtures" / "database_current.json"
    s = helixor.read_station(path)
    for call in (lambda: helixor.predict(s, [2460000.5]),
                 lambda: helixor.predict_grid(s, "2024/01/01", "2024/01/02", 60),
                 lambda: helixor.extremes(s, "2024/01/01", "2024/01/02"),
                 lambda: helixor.datums(s, 2024, years=1)):
        with pytest.raises(ValueError, match="current station"):
            call()


def test_intervals_and_ranges_are_no_datums(helixor, source_dir):
    # The record lists HWI, LWI (times), GT, MN (ranges), DHQ, DLQ (differences) beside
    # its levels: heights cannot be given above them.
    s = helixor.read_station(source_dir / "tests" / "fixtures" / "peer" / "stations" /
                             "noaa_1612340.json")
    for name in ("HWI", "LWI", "GT", "MN", "DHQ", "DLQ"):
        assert name in s.datums
        for call in (lambda: helixor.predict(s, [2460000.5], datum=name),
                     lambda: helixor.predict_grid(s, "2024/01/01", "2024/01/02", 60, datum=name),
                     lambda: helixor.extremes(s, "2024/01/01", "2024/01/02", datum=name),
                     lambda: helixor.datums(s, 2024, years=1, datum=name)):
            with pytest.raises(ValueError, match=f"{name}.* not a level"):
                call()
    # A level is taken.
    assert np.isfinite(helixor.predict(s, [2460000.5], datum="MLLW")).all()


def test_results_that_are_not_finite_raise(helixor):
    # One rule with the batch commands: a result that would not be finite is never given.
    huge = station(helixor, [{"name": "M2", "amplitude": 1.5e308, "phase": 0.0},
                             {"name": "S2", "amplitude": 1.5e308, "phase": 0.0}])
    high = helixor.Station({"name": "x", "latitude": 50.0, "longitude": 0.0, "z0": 1.5e308,
                            "constituents": [{"name": "M2", "amplitude": 1e308, "phase": 0.0}]})
    springs = helixor.julian_day("2024/01/01") + np.arange(0, 15, 1 / 24)
    calls = [
        (lambda: helixor.predict(huge, springs, nodal="omit"), "height at JD"),
        (lambda: helixor.predict(huge, springs[:10].tolist() + [springs[142]], nodal="omit"),
         "height at JD"),
        (lambda: helixor.predict_grid(huge, "2024/01/01", "2024/01/15", 60, nodal="omit"),
         "height at JD"),
        (lambda: helixor.extremes(huge, "2024/01/01", "2024/01/03", nodal="omit"),
         "sum of the amplitudes is inf"),
        (lambda: helixor.datums(high, 2000, years=1, nodal="omit"), "high water .* is inf"),
        (lambda: helixor.analyse(springs, np.ones(springs.size), latitude=50,
                                 constituents="M2,S2"), "SNR of M2"),
    ]
    for call, reason in calls:
        with pytest.raises(ValueError, match=reason):
            call()


def test_numpy_scalars_are_taken_as_the_numbers_they_hold(helixor):
    # What an array's element gives (numpy.float32, numpy.int64) is a number like Python's:
    # each call gives what the same call with Python's numbers gives.
    s = station(helixor, [{"name": "M2", "amplitude": 1.0, "phase": 0.0},
                          {"name": "K1", "amplitude": 0.4, "phase": 70.0}])
    t = helixor.julian_day("2024-01-01") + np.arange(0, 40, 1 / 24)
    h = helixor.predict(s, t)
    pairs = [
        (lambda x: helixor.predict_grid(s, "2024/01/01", "2024/01/02", x)["height"],
         np.float32(30), 30.0),
        (lambda x: helixor.predict(s, t[:50], threads=x), np.int64(2), 2),
        (lambda x: helixor.extremes(s, "2024/01/01", "2024/01/03", ripple=x)["height"],
         np.float32(0.5), 0.5),
        (lambda x: helixor.datums(s, x, years=x - 2023)["MSL"], np.int64(2024), 2024),
        (lambda x: helixor.datums(s, 2024, years=1, mean_step_hours=x)["MSL"], np.float32(2), 2.0),
        (lambda x: helixor.yearly(x, x, nodal="omit")["v0_plus_u"], np.int32(2025), 2025),
        (lambda x: helixor.analyse(t, h, latitude=x, nodal="formulas",
                                   constituents="M2,K1")["amplitude"], np.float32(50), 50.0),
        (lambda x: helixor.analyse(t, h, latitude=50.0, rayleigh=x, nodal="formulas")["name"],
         np.float32(1), 1.0),
    ]
    for call, numpy_value, python_value in pairs:
        assert np.array_equal(call(numpy_value), call(python_value)), numpy_value
    # Truth values are still no numbers, NumPy's neither.
    for call, value in [(lambda x: helixor.predict(s, t[:5], threads=x), np.bool_(True)),
                        (lambda x: helixor.datums(s, x), np.bool_(True)),
                        (lambda x: helixor.yearly(x, 2025), True)]:
        with pytest.raises(ValueError):
            call(value)


def test_datums_take_the_commands_range_of_years(helixor, build_dir, tmp_path):
    # The span of the years 1 to 9999, in the civil calendar (January 1 in the Julian
    # calendar before 1583), as `helixor datums` takes it.
    s = station(helixor, [{"name": "M2", "amplitude": 1.0, "phase": 0.0}])
    early = helixor.datums(s, 1000, years=1)
    assert early["start_jd"] == 2086307.5  # 1000-01-01 of the Julian calendar
    assert early["end_jd"] - early["start_jd"] == 366  # a Julian leap year
    last = helixor.datums(s, 9981, years=19)
    assert last["end_jd"] == 5373484.5
    with pytest.raises(ValueError, match="first year runs from 1 to 9981"):
        helixor.datums(s, 9982)
    with pytest.raises(ValueError, match="first year runs from 1 to 9998"):
        helixor.datums(s, 9999, years=2)
    # The command computes the same heights over the same years.
    path = tmp_path / "m2.json"
    path.write_text(json.dumps({"name": "x", "latitude": 50.0, "longitude": 0.0,
                                "constituents": [{"name": "M2", "amplitude": 1.0, "phase": 0.0}]}))
    done = subprocess.run([str(build_dir / "helixor"), "datums", "--station", str(path),
                           "--from-year", "1000", "--format", "json"], capture_output=True,
                          text=True)
    assert done.returncode == 0, done.stderr
    command = {d["name"]: d["computed"] for d in json.loads(done.stdout)["datums"]}
    module = helixor.datums(s, 1000, years=19, nodal="formulas")
    assert abs(command["MHW"] - module["MHW"]) < 1e-12


def test_library_errors_are_pythons_own(helixor, tmp_path):
    # A station file that is none: a StationFileError, a ValueError and a helixor.Error,
    # its message naming the file and the line.
    path = tmp_path / "station.csv"
    path.write_text("# name: x\n# latitude: 50\nname,amplitude,phase\nM2,one,10\n")
    with pytest.raises(helixor.StationFileError, match=r"station\.csv: line 4 \(M2\): amplitude"):
        helixor.read_station(path)
    assert issubclass(helixor.StationFileError, ValueError)
    assert issubclass(helixor.StationFileError, helixor.Error)
    # A data directory without its files: the system's errno and the file's name, no PC
    # error number.
    with pytest.raises(helixor.DataFileError) as caught:
        helixor.read_station(tmp_path / "station.csv", data=tmp_path / "nowhere")
    assert isinstance(caught.value, helixor.Error) and isinstance(caught.value, OSError)
    assert caught.value.errno == errno.ENOENT
    assert "nowhere" in caught.value.filename
    assert not hasattr(caught.value, "pc_error")


def test_read_station_refuses_a_file_too_large_or_a_fifo(helixor, tmp_path):
    # Larger than the station files' limit: refused before it is read.
    large = tmp_path / "large.json"
    with open(large, "wb") as f:
        f.truncate(5 * 1024 * 1024)
    with pytest.raises(OSError, match="large.json: is larger than 4 MiB"):
        helixor.read_station(large)
    # A FIFO with no writer is refused, not waited for.
    fifo = tmp_path / "station.fifo"
    os.mkfifo(fifo)
    with pytest.raises(OSError, match="is not a regular file"):
        helixor.read_station(fifo)
