"""The peer fixtures (tests/fixtures/peer, written by tools/peer_fixtures) are whole and
consistent: what later comparisons with the peer read must be sound data, and the set must
cover the regimes, latitudes and hemispheres it is meant to."""

import datetime
import json
import math

import pytest

STATION_LIMIT = 200_000
YEAR_LIMIT = 400_000


def instant(text):
    assert text.endswith("Z"), f"{text}: not a UTC time"
    return datetime.datetime.fromisoformat(text[:-1] + "+00:00")


@pytest.fixture(scope="module")
def peer_dir(source_dir):
    return source_dir / "tests" / "fixtures" / "peer"


@pytest.fixture(scope="module")
def manifest(peer_dir):
    with open(peer_dir / "manifest.json", encoding="utf-8") as f:
        return json.load(f)


def load(peer_dir, name):
    with open(peer_dir / name, encoding="utf-8") as f:
        return json.load(f)


def test_licences_are_credited_beside_the_fixtures(peer_dir, manifest):
    readme = (peer_dir / "README.md").read_text(encoding="utf-8")
    for package in manifest["peer"].values():
        assert package["license"] == "MIT"
        assert f"{package['name']} {package['version']}" in readme
        for line in package["license_file_copyright"]:
            assert line in readme


def test_stations_have_finite_constituents_and_an_ordered_prediction(peer_dir, manifest):
    assert len(manifest["stations"]) >= 24
    for entry in manifest["stations"]:
        path = peer_dir / entry["file"]
        assert path.stat().st_size < STATION_LIMIT, entry["file"]
        fixture = load(peer_dir, entry["file"])
        station = fixture["station"]
        assert station["id"] == entry["id"]
        assert -90 <= station["latitude"] <= 90 and -180 <= station["longitude"] <= 360
        constituents = station["harmonic_constituents"]
        assert constituents and len(constituents) == fixture["derived"]["constituent_count"]
        for c in constituents:
            assert c["name"] and math.isfinite(c["amplitude"]) and c["amplitude"] >= 0, c
            assert math.isfinite(c["phase"]), c
        assert all(math.isfinite(v) for v in station["datums"].values()), entry["id"]

        prediction = fixture["prediction"]
        step = datetime.timedelta(seconds=prediction["step_seconds"])
        times = [instant(t) for t in prediction["times"]]
        start, end = (instant(prediction["options"][k]) for k in ("start", "end"))
        assert times[0] == start and times[-1] <= end < times[-1] + step, entry["id"]
        assert all(b - a == step for a, b in zip(times, times[1:])), entry["id"]
        assert len(prediction["heights"]) == len(times)
        assert all(math.isfinite(h) for h in prediction["heights"]), entry["id"]


def test_extremes_alternate_inside_the_span(peer_dir, manifest):
    for entry in manifest["stations"]:
        fixture = load(peer_dir, entry["file"])
        # The peer's list may leave out a turning point of its own series (a ripple); the
        # fixture names those, and with them the highs and lows alternate.
        events = sorted(fixture["extremes"]["events"]
                        + fixture["extremes"]["series_turning_points_without_event"],
                        key=lambda e: instant(e["time"]))
        start, end = (instant(fixture["extremes"]["options"][k]) for k in ("start", "end"))
        times = [instant(e["time"]) for e in events]
        assert len(events) >= 4, entry["id"]  # three days hold at least two tides a day
        assert start <= times[0] and times[-1] <= end, entry["id"]
        assert all(a < b for a, b in zip(times, times[1:])), entry["id"]
        for a, b in zip(events, events[1:]):
            assert {a["type"], b["type"]} == {"high", "low"}, (entry["id"], a, b)
            high, low = (a, b) if a["type"] == "high" else (b, a)
            assert high["height"] > low["height"], (entry["id"], a, b)
        heights = fixture["prediction"]["heights"]
        lowest, highest = min(heights), max(heights)
        margin = 0.01 * (highest - lowest)  # the 6-minute series misses the peaks a little
        for e in events:
            assert lowest - margin <= e["height"] <= highest + margin, (entry["id"], e)


def test_the_set_covers_regimes_latitudes_and_hemispheres(peer_dir, manifest):
    stations = manifest["stations"]
    regimes = {s["regime"] for s in stations}
    assert {"semidiurnal", "diurnal"} <= regimes and any("mixed" in r for r in regimes)
    latitudes = [s["latitude"] for s in stations]
    assert min(latitudes) < -60 and max(latitudes) > 60 and min(map(abs, latitudes)) < 5
    assert sum(lat < 0 for lat in latitudes) >= 8 and sum(lat > 0 for lat in latitudes) >= 8
    assert max(s["constituents"] for s in stations) >= 100


def test_year_series_are_whole(peer_dir, manifest):
    assert len(manifest["year"]) == 3
    for entry in manifest["year"]:
        assert (peer_dir / entry["file"]).stat().st_size < YEAR_LIMIT, entry["file"]
        fixture = load(peer_dir, entry["file"])
        start, end = (instant(fixture["options"][k]) for k in ("start", "end"))
        assert instant(fixture["start"]) == start
        points = (end - start) // datetime.timedelta(seconds=fixture["step_seconds"]) + 1
        assert len(fixture["heights"]) == points, entry["file"]
        assert all(math.isfinite(h) for h in fixture["heights"]), entry["file"]
        assert (peer_dir / fixture["station_file"]).is_file()
