"""Currents in the module: a current station's speed along its flood axis is its
constants' sum plus the mean flow, its events are the zeros and turning points of that
speed, and a rotary station gives u and v."""

import json

import numpy as np
import pytest


@pytest.fixture
def current(helixor, source_dir):
    return helixor.read_station(source_dir / "tests" / "batch" / "fixtures" /
                                "database_current.json")


def test_speed_is_the_constants_sum_plus_the_mean_flow(helixor, source_dir, current):
    assert current.kind == "current"
    assert current.current["flood_direction"] == 165
    assert current.current["ebb_direction"] == 345
    assert current.current["mean_flow"] == 0.3
    assert current.current["units"] == "kn"
    record = json.loads((source_dir / "tests" / "batch" / "fixtures" /
                         "database_current.json").read_text())
    tide = helixor.Station({"name": "same", "latitude": record["latitude"],
                            "constituents": record["harmonic_constituents"]})
    jd = 2460379.5 + np.arange(0, 3, 1 / 48)
    c = helixor.predict_current(current, jd)
    h = helixor.predict(tide, jd)
    assert np.array_equal(c["speed"], h + 0.3)  # to the last bit
    assert np.array_equal(c["direction"], np.where(c["speed"] >= 0, 165.0, 345.0))
    assert c["units"] == "kn"
    ms = helixor.predict_current(current, jd, units="m/s")
    assert np.allclose(ms["speed"], c["speed"] * 1852 / 3600, rtol=0, atol=1e-14)
    assert ms["units"] == "m/s"
    with pytest.raises(ValueError, match="not a current station"):
        helixor.predict_current(tide, jd)
    with pytest.raises(ValueError, match="units"):
        helixor.predict_current(current, jd, units="ft")


def test_events_are_zeros_and_turning_points(helixor, current):
    e = helixor.current_events(current, "2024/03/09", "2024/03/12")
    assert len(e["jd"]) > 20
    slack = np.char.startswith(e["type"], "slack")
    assert np.all(e["speed"][slack] == 0)
    assert np.all(np.isnan(e["direction"][slack]))
    at = helixor.predict_current(current, e["jd"][slack])
    assert np.max(np.abs(at["speed"])) < 1e-6
    for kind, sign in (("max_flood", 1), ("max_ebb", -1)):
        chosen = e["type"] == kind
        assert np.all(np.sign(e["speed"][chosen]) == sign)
        t = e["jd"][chosen]
        minute = 1 / 1440
        s = helixor.predict_current(current, np.concatenate([t - minute, t, t + minute]))["speed"]
        before, now, after = np.split(np.abs(s), 3)
        assert np.all(now > before) and np.all(now > after)


def test_both_axes_give_u_and_v(helixor):
    s = helixor.Station({"name": "R", "latitude": 50, "kind": "current", "units": "m/s",
                         "flood_direction": 0, "constituents": [
                             {"name": "M2", "amplitude": 1.0, "phase": 0,
                              "minor_amplitude": 0.5, "minor_phase": 90}]})
    jd = 2460000.5 + np.arange(0, 1, 1 / 96)
    c = helixor.predict_current(s, jd)
    # Flood north: v is the major axis, u the minor axis's west-pointing speed negated.
    major = helixor.predict_current(helixor.Station({
        "name": "A", "latitude": 50, "kind": "current", "units": "m/s", "flood_direction": 0,
        "constituents": [{"name": "M2", "amplitude": 1.0, "phase": 0}]}), jd)
    assert np.allclose(c["v"], major["speed"], atol=1e-12)
    assert np.allclose(c["speed"], np.hypot(c["u"], c["v"]), atol=1e-15)
    # The ellipse's axes in the ratio of the constants (f scales both).
    assert np.min(c["speed"]) / np.max(c["speed"]) == pytest.approx(0.5, abs=2e-3)


def test_velocity_record_analysed_into_its_ellipses(helixor):
    # A record of known ellipses, made here from their definition: the ellipse
    # x = a cos(phi - g), y = b sin(phi - g) turned by the inclination, phi = V0 + u of each
    # constituent from helixor.arguments_at (f times the amplitudes), plus noise.
    truth = {"M2": (0.9, 0.3, 40.0, 60.0), "S2": (0.35, -0.1, 150.0, 110.0),
             "K1": (0.2, 0.0, 80.0, 250.0)}
    jd = 2460310.5 + np.arange(0, 40 * 24) / 24
    rng = np.random.default_rng(3)
    u = 0.05 + rng.normal(0, 0.02, jd.size)
    v = -0.02 + rng.normal(0, 0.02, jd.size)
    args = helixor.arguments_at(jd, nodal="formulas", constituents=list(truth))
    for name, (a, b, inc, g) in truth.items():
        k = list(args["name"]).index(name)
        phi = np.radians(args["v0_plus_u"][:, k])
        f = args["f"][:, k]
        x, y = f * a * np.cos(phi - np.radians(g)), f * b * np.sin(phi - np.radians(g))
        th = np.radians(inc)
        u += x * np.cos(th) - y * np.sin(th)
        v += x * np.sin(th) + y * np.cos(th)
    r = helixor.analyse(jd, u=u, v=v, latitude=48, constituents=list(truth), nodal="formulas")
    assert list(r["name"]) == list(truth)
    for k, (a, b, inc, g) in enumerate(truth.values()):
        assert abs(r["semi_major"][k] - a) < 2 * r["semi_major_ci"][k]
        assert abs(r["semi_minor"][k] - b) < 2 * r["semi_minor_ci"][k]
        assert abs((r["inclination"][k] - inc + 90) % 180 - 90) < 2 * r["inclination_ci"][k]
        assert abs((r["phase"][k] - g + 180) % 360 - 180) < 2 * r["phase_ci"][k]
    assert r["mean_u"] == pytest.approx(0.05, abs=0.005)
    # The station predicts the record's tide back.
    s = helixor.Station(r["station"])
    back = helixor.predict_current(s, jd)
    assert np.sqrt(np.mean((back["u"] - u) ** 2)) < 0.03
    assert np.sqrt(np.mean((back["v"] - v) ** 2)) < 0.03
    with pytest.raises(ValueError, match="heights or u and v"):
        helixor.analyse(jd, u, latitude=48, u=u, v=v)


def test_subordinate_events_are_its_references_moved_by_its_offsets(helixor, current):
    record = {"id": "test/narrows", "name": "Test Narrows", "kind": "current",
              "type": "subordinate", "latitude": 47.7, "longitude": -122.4,
              "harmonic_constituents": [],
              "current": {"flood_direction": 150, "ebb_direction": 320,
                          "offsets": {"reference": "test/passage",
                                      "slack_before_flood": 30, "slack_before_ebb": -15,
                                      "flood_time": 45, "ebb_time": 10,
                                      "flood_speed_ratio": 0.8, "ebb_speed_ratio": 1.25}}}
    sub = helixor.Station(record, reference=current)
    ref = helixor.current_events(current, "2024/03/08", "2024/03/13")
    minutes = {"slack_before_flood": 30, "slack_before_ebb": -15, "max_flood": 45,
               "max_ebb": 10, "min_flood": 7.5, "min_ebb": 7.5}
    ratio = {"slack_before_flood": 0, "slack_before_ebb": 0, "max_flood": 0.8,
             "max_ebb": 1.25, "min_flood": 0.8, "min_ebb": 1.25}
    moved = ref["jd"] + np.array([minutes[t] for t in ref["type"]]) / 1440
    speed = ref["speed"] * np.array([ratio[t] for t in ref["type"]])
    lo = helixor.julian_day("2024/03/09")
    hi = helixor.julian_day("2024/03/12")
    keep = (moved > lo) & (moved < hi)
    order = np.argsort(moved[keep], kind="stable")
    e = helixor.current_events(sub, "2024/03/09", "2024/03/12")
    assert len(e["jd"]) == np.count_nonzero(keep) > 20
    assert np.allclose(e["jd"], moved[keep][order], rtol=0, atol=1e-9)
    assert np.array_equal(e["type"], ref["type"][keep][order])
    assert np.allclose(e["speed"], speed[keep][order], rtol=0, atol=1e-12)
    flows = ~np.char.startswith(e["type"], "slack")
    assert np.array_equal(e["direction"][flows],
                          np.where(e["speed"][flows] >= 0, 150.0, 320.0))
    assert e["reference_station"] == "test/passage (Test Passage)"
    assert "max ebb +10 min x1.25" in e["method"]
    # Between its events the offsets give no speed: refused in words.
    with pytest.raises(ValueError, match="no speeds between them"):
        helixor.predict_current(sub, [lo])
    # Without its reference it cannot be read.
    with pytest.raises(ValueError, match="test/passage"):
        helixor.Station(record)
