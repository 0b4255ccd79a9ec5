"""helixor.analyse: a record made from the suite's own V0 + u and f (arguments_at) analysed
back to its constants under each convention; the same record through `helixor analyse`
gives the same station; missing heights counted; bad arguments refused."""

import json
import subprocess

import numpy as np
import pytest

KNOWN = {"M2": (1.2, 40.0), "S2": (0.4, 80.0), "N2": (0.25, 20.0), "K1": (0.35, 200.0),
         "O1": (0.25, 170.0), "M4": (0.03, 300.0)}
START = 2460310.5  # 2024-01-01T00:00Z


def record(helixor, nodal, days=90, latitude=47.6):
    t = START + np.arange(int(days * 24) + 1) / 24
    a = helixor.arguments_at(t, latitude=latitude if nodal == "satellites" else None,
                             nodal=nodal, constituents=",".join(KNOWN))
    h = np.full(t.shape, 2.5)
    for i, name in enumerate(a["name"]):
        H, g = KNOWN[str(name)]
        h += a["f"][:, i] * H * np.cos(np.radians(a["v0_plus_u"][:, i] - g))
    return t, h


def by_name(result):
    return {str(n): i for i, n in enumerate(result["name"])}


@pytest.mark.parametrize("nodal", ["satellites", "omit", "fixed"])
def test_the_suites_own_arguments_are_analysed_back_to_the_constants(helixor, nodal):
    t, h = record(helixor, nodal)
    r = helixor.analyse(t, h, latitude=47.6, constituents=list(KNOWN), nodal=nodal)
    at = by_name(r)
    assert set(at) == set(KNOWN) and r["nodal"] == nodal
    for name, (H, g) in KNOWN.items():
        assert abs(r["amplitude"][at[name]] - H) <= 1e-6 * H
        assert abs((r["phase"][at[name]] - g + 180) % 360 - 180) <= 1e-4
    assert abs(r["z0"] - 2.5) < 1e-9
    for key in ("speed", "amplitude_ci", "phase_ci", "amplitude_ci_coloured",
                "phase_ci_coloured", "snr"):
        assert r[key].shape == (len(KNOWN),) and r[key].dtype == np.float64
    # The station: the station-file form, with what the prediction needs.
    s = r["station"]
    assert s["nodal"] == nodal and s["latitude"] == 47.6 and s["units"] == "m"
    assert s["z0"] == r["z0"]
    assert [c["name"] for c in s["constituents"]] == list(r["name"])
    assert [c["amplitude"] for c in s["constituents"]] == list(r["amplitude"])
    json.dumps(s)  # plain values only


def test_the_module_and_the_batch_command_give_the_same_station(helixor, build_dir, tmp_path):
    t, h = record(helixor, "satellites", days=60)
    h[100:400] = np.nan
    lines = ["time,height"]
    for jd, x in zip(t, h):
        seconds = round((jd - 2440587.5) * 86400)
        stamp = np.datetime64(seconds, "s").astype(str)
        lines.append(f"{stamp}Z,{x!r}")
    (tmp_path / "gauge.csv").write_text("\n".join(lines) + "\n")
    out = subprocess.run(
        [str(build_dir / "helixor"), "analyse", "--observations", str(tmp_path / "gauge.csv"),
         "--latitude", "47.6", "--longitude", "-122.3", "--format", "json", "--infer"],
        capture_output=True, text=True, check=True).stdout
    batch = json.loads(out)
    r = helixor.analyse(t, h, latitude=47.6, infer=True, name="gauge", longitude=-122.3)
    s = r["station"]
    assert [c["name"] for c in batch["constituents"]] == [c["name"] for c in s["constituents"]]
    for a, b in zip(batch["constituents"], s["constituents"]):
        assert a.get("inferred_from") == b.get("inferred_from")
        for key in ("amplitude", "phase", "amplitude_ci", "snr"):
            assert a[key] == pytest.approx(b[key], rel=1e-9, abs=1e-12), (a["name"], key)
    assert batch["z0"] == pytest.approx(s["z0"], rel=1e-12)
    assert s["statistics"]["missing"] == batch["statistics"]["missing"] == 300
    assert s["statistics"]["samples"] == len(t) - 300
    assert any("300 of" in n for n in s["statistics"]["notes"])


@pytest.mark.parametrize("kwargs, message", [
    (dict(heights=np.zeros(5)), "same length"),
    (dict(constituents="M2,XX9"), "no \"XX9\""),
    (dict(constituents="M2,m2"), "twice"),
    (dict(nodal="moon"), "nodal"),
    (dict(latitude=0), "latitude"),
    (dict(latitude=91), "latitude"),
    (dict(rayleigh=0), "rayleigh"),
    (dict(trend=1), "trend"),
    (dict(times=START - np.arange(241) / 24), "time"),
    # A record too short for any constituent by the criterion: refused, not fitted as Z0.
    (dict(constituents="auto", rayleigh=1e9), "separates no constituent"),
    (dict(constituents="M2,S2", infer=True, rayleigh=1e9), "separates no constituent"),
])
def test_bad_arguments_raise_value_error(helixor, kwargs, message):
    t, h = record(helixor, "omit", days=10)
    args = dict(times=t, heights=h, latitude=47.6, constituents="M2,S2")
    args.update(kwargs)
    with pytest.raises(ValueError, match=message):
        helixor.analyse(**args)


@pytest.mark.parametrize("nodal", ["satellites", "fixed"])
def test_the_station_is_one_that_helixor_predict_takes(helixor, nodal):
    t, h = record(helixor, nodal, days=40)
    r = helixor.analyse(t, h, latitude=47.6, constituents=list(KNOWN), nodal=nodal,
                        name="gauge", longitude=-122.3)
    station = helixor.Station(r["station"], strict=True)
    # The prediction's heights are about the mean level Z0 (no datum asked for).
    assert np.max(np.abs(helixor.predict(station, t) + r["z0"] - h)) < 1e-8
    # A position is optional in a station file: without a longitude the station holds none
    # and predicts the same heights.
    r = helixor.analyse(t, h, latitude=47.6, constituents=list(KNOWN), nodal=nodal)
    assert "longitude" not in r["station"]
    station = helixor.Station(r["station"], strict=True)
    assert station.longitude is None
    assert np.max(np.abs(helixor.predict(station, t) + r["z0"] - h)) < 1e-8


def test_a_year_short_by_a_few_days_keeps_sa_and_says_so(helixor):
    # 361 days: SA is separated from Z0 within the Rayleigh criterion's 5 % tolerance.
    t = START + np.arange(361 * 24 + 1) / 24
    constants = {"M2": (1.2, 40.0), "K1": (0.35, 200.0), "SA": (0.08, 210.0)}
    a = helixor.arguments_at(t, nodal="omit", constituents=",".join(constants))
    h = np.full(t.shape, 2.5)
    for i, name in enumerate(a["name"]):
        H, g = constants[str(name)]
        h += a["f"][:, i] * H * np.cos(np.radians(a["v0_plus_u"][:, i] - g))
    r = helixor.analyse(t, h, latitude=47.6, nodal="omit")
    at = by_name(r)
    assert abs(r["amplitude"][at["SA"]] - 0.08) < 1e-4
    assert any("SA" in n and "5 % allowed" in n for n in r["statistics"]["notes"])
