"""Harmonics files in TCD format in the module: a station read from the fixture
(tests/fixtures/tcd, made with tcd-utils) predicts bit for bit as the same constants in a
suite station file, the file's stations are listed with their kinds, types and references,
and what the prediction cannot stand for yet is refused in words."""

import os

import numpy as np
import pytest

FIXTURES = os.path.join(os.path.dirname(__file__), "..", "fixtures", "tcd")
TCD = os.path.join(FIXTURES, "stations.tcd")


def test_a_tcd_station_predicts_as_the_same_constants_in_a_station_file(helixor):
    times = 2460676.5 + np.arange(0, 31 * 24) / 24.0  # January 2025, hourly
    for station, file in (("tcd/9414290", "san-francisco.json"),
                          ("San Francisco, San Francisco Bay, California (in metres)",
                           "san-francisco-metres.json")):
        from_tcd = helixor.read_tcd(TCD, station)
        from_file = helixor.read_station(os.path.join(FIXTURES, file))
        assert from_tcd.format == "TCD"
        assert from_tcd.units == from_file.units
        assert np.array_equal(helixor.predict(from_tcd, times), helixor.predict(from_file, times))


def test_the_stations_of_a_file_listed(helixor):
    stations = helixor.tcd_stations(TCD)
    ids = [s["id"] for s in stations]
    assert len(ids) == len(set(ids)) == 13
    by_id = {s["id"]: s for s in stations}
    assert by_id["tcd/9414750"]["type"] == "subordinate"
    assert by_id["tcd/9414750"]["reference"] == "tcd/9414290"
    assert by_id["tcd/ACT3401_1"]["kind"] == "current"
    assert by_id["tcd/ACT3401_1"]["units"] == "knots"
    assert by_id["tcd/9414290"]["units"] == "ft"
    assert (by_id["tcd/9414290"]["latitude"], by_id["tcd/9414290"]["longitude"]) == \
        (37.8063, -122.4659)


@pytest.mark.parametrize("station, says", [
    ("tcd/9414750", "a subordinate station"),
    ("tcd/ACT1616_1", "a current station"),
    ("Brest", 'no station has the id or the name "Brest"'),
])
def test_what_cannot_be_predicted_yet_is_refused(helixor, station, says):
    with pytest.raises(helixor.StationFileError, match=says):
        helixor.read_tcd(TCD, station)


def test_a_file_that_is_no_tcd_file(helixor):
    with pytest.raises(ValueError, match="not a harmonics file in TCD format"):
        helixor.read_tcd(os.path.join(FIXTURES, "san-francisco.json"), "tcd/9414290")


def test_installed_files_by_hfile_path(helixor, monkeypatch):
    monkeypatch.setenv("HFILE_PATH", FIXTURES)
    files = helixor.installed_tcd_files()
    assert os.path.samefile(files[0], TCD)
