"""Many cases in one call of arguments(): each case equals its own call, the data files are
read again only when one of them changes, and the arrays must agree in length."""
import os
import shutil

import numpy as np
import pytest

import helixor


def test_each_case_equals_its_own_call():
    starts = ["1801/03/01", "1999/12/31", "2000/01/01", "2150/07/04"]
    ends = ["1801/04/01", "2000/06/30", "2001/04/24", "2150/07/05"]
    for satellites, lat in (("latitude-factors", [10.5, -45.0, 60.0, 1.0]),
                            ("omit", None), ("fixed-factors", None)):
        many = helixor.arguments(starts, ends, latitude=lat, satellites=satellites)
        assert many["v0"].shape == (4, len(many["name"]))
        for k in range(4):
            one = helixor.arguments(starts[k], ends[k],
                                    latitude=None if lat is None else lat[k],
                                    satellites=satellites)
            for key in ("v0", "u", "v0_plus_u", "f"):
                np.testing.assert_array_equal(many[key][k], one[key])
            np.testing.assert_array_equal(many["number"], one["number"])
            assert list(many["name"]) == list(one["name"])
            assert many["middle_jd"][k] == one["middle_jd"]


def test_one_latitude_for_all_cases_and_mismatched_lengths():
    many = helixor.arguments(["2000/01/01", "2001/01/01"], ["2000/02/01", "2001/02/01"],
                             latitude=50)
    np.testing.assert_array_equal(many["latitude"], [50.0, 50.0])
    with pytest.raises(ValueError, match="end dates"):
        helixor.arguments(["2000/01/01", "2001/01/01"], ["2000/02/01"], latitude=50)
    with pytest.raises(ValueError, match="latitudes"):
        helixor.arguments(["2000/01/01"], ["2000/02/01"], latitude=[50, 51])
    with pytest.raises(ValueError, match="longer than"):
        helixor.arguments(["2000/01/01", "2000/01/01"], ["2000/02/01", "2002/01/01"], latitude=5)


def test_changed_data_files_are_read_again(tmp_path):
    for name in ("TIDE3X.DAT", "TIDE3Y.DAT"):
        shutil.copy(os.path.join(helixor.DATA_DIR, name), tmp_path / name)
    before = helixor.arguments("2000/01/01", "2000/02/01", satellites="omit", data=tmp_path)
    y = (tmp_path / "TIDE3Y.DAT").read_bytes()
    (tmp_path / "TIDE3Y.DAT").write_bytes(y[: y.index(b"\n") + 1])
    after = helixor.arguments("2000/01/01", "2000/02/01", satellites="omit", data=tmp_path)
    assert len(after["name"]) == before["main_count"] + 1
    # Damaged afterwards: the halt, not the kept model.
    (tmp_path / "TIDE3Y.DAT").write_bytes(b"\xef\xbb\xbf" + y)
    with pytest.raises(helixor.DataHalt):
        helixor.arguments("2000/01/01", "2000/02/01", satellites="omit", data=tmp_path)


@pytest.mark.parametrize("latitude,words", [
    (1e-300, "too close to the equator: its latitude factor R1"),
    (5e-324, "too close to the equator: its sine is 0"),
])
def test_a_case_that_would_not_be_finite_is_refused_with_its_reason(latitude, words):
    with pytest.raises(ValueError, match=words):
        helixor.arguments("2000/01/01", "2000/12/31", latitude=latitude)
    with pytest.raises(ValueError, match=words):
        helixor.arguments(["2000/01/01"], ["2000/12/31"], latitude=latitude)
