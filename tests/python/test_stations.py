"""Stations found in the module: by a name (accents aside) or an id in the shipped
catalogue, predicting as the same station's file does; near a position with the
great-circle distance; the user's catalogues asked first; an ambiguous or unknown name
refused in words."""

import json
import math
import warnings

import numpy as np
import pytest

BREST_ID = "ticon/brest-822-fra-uhslc_fd"


def brest_file(source_dir):
    return source_dir / "tests/fixtures/peer/stations/ticon_brest_822_fra_uhslc_fd.json"


def cosines_km(lat1, lon1, lat2, lon2):
    """The great-circle distance by the spherical law of cosines, on its own here."""
    p1, p2, dl = math.radians(lat1), math.radians(lat2), math.radians(lon2 - lon1)
    c = math.sin(p1) * math.sin(p2) + math.cos(p1) * math.cos(p2) * math.cos(dl)
    return 6371.0088 * math.acos(min(1.0, c))


@pytest.mark.parametrize("query", ["Brest", "BREST", BREST_ID])
def test_a_name_or_an_id_predicts_as_the_file(helixor, source_dir, query):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", helixor.SkippedConstituentWarning)
        named = helixor.find_station(query)
        from_file = helixor.read_station(brest_file(source_dir))
    assert named.name == "Brest"
    times = ["2025-03-01T00:00:00Z", "2025-03-01T06:00:00Z", "2025-03-02T12:30:00Z"]
    # The catalogue keeps the database's 32-bit constants to seven digits.
    np.testing.assert_allclose(helixor.predict(named, times), helixor.predict(from_file, times),
                               atol=1e-5)


def test_search_by_name_accents_aside_best_first(helixor):
    for text in ["alesund", "\u00c5LESUND"]:
        found = helixor.search_stations(text, limit=2)
        assert [f["id"] for f in found] == ["kartverket/AES", "kartverket/NYA"]
        assert found[0]["name"] == "\u00c5lesund"
        assert found[0]["match"] == "name"
        assert found[0]["distance_km"] is None
        assert found[0]["source"].endswith("tide-database.catalogue")
        assert "Kartverket" in found[0]["attribution"]
        assert found[0]["licence"] == "cc-by-4.0"
    subordinates = helixor.search_stations("sandy", kind="current", type="subordinate", limit=0)
    assert len(subordinates) >= 2
    assert all(f["kind"] == "current" and f["type"] == "subordinate" and f["reference"]
               for f in subordinates)


def test_near_a_position_nearest_first_with_the_distance(helixor):
    found = helixor.near_stations(48.38, -4.49, within_km=60, limit=0)
    assert found[0]["id"] == BREST_ID
    distances = [f["distance_km"] for f in found]
    assert distances == sorted(distances) and distances[-1] <= 60
    for f in found:
        assert f["distance_km"] == pytest.approx(
            cosines_km(48.38, -4.49, f["latitude"], f["longitude"]), abs=1e-6)
    assert [f["id"] for f in helixor.search_stations(near=(48.38, -4.49), limit=2)] == \
        [f["id"] for f in found[:2]]


def test_the_users_catalogues_come_first(helixor, tmp_path):
    mine = tmp_path / "mine.json"
    mine.write_text(json.dumps([{"id": "mine/1", "name": "Brest", "latitude": 48.4,
                                 "longitude": -4.5,
                                 "constituents": [{"name": "M2", "amplitude": 1, "phase": 0}]}]))
    s = helixor.find_station("brest", catalogues=[mine])
    assert len(s.constituents) == 1
    found = helixor.search_stations("brest", catalogues=[mine])
    assert [f["id"] for f in found[:2]] == ["mine/1", BREST_ID]
    assert found[0]["source"] == str(mine)


def test_ambiguous_and_unknown_names_are_refused_in_words(helixor):
    with pytest.raises(helixor.StationFileError) as ambiguous:
        helixor.find_station("Sandy Point")
    assert "11 stations are named \"Sandy Point\"" in str(ambiguous.value)
    assert "noaa/9446804" in str(ambiguous.value)
    with pytest.raises(helixor.StationFileError, match="has the id or the name \"Atlantis\""):
        helixor.find_station("Atlantis")
    for bad in [dict(near=(91, 0)), dict(within_km=5), dict(limit=-1), dict(kind="wind"),
                dict(type="secondary"), dict(text="--"), dict(catalogues="one.json")]:
        with pytest.raises(ValueError):
            helixor.search_stations(**bad)
