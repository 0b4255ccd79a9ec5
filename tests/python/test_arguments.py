"""helixor.elements and helixor.arguments: the case's rules, its results and its errors."""

import datetime as dt
import errno
import os
import shutil
import subprocess

import numpy as np
import pytest

TREATMENTS = {
    "latitude-factors": dict(latitude=50.0),
    "omit": {},
    "fixed-factors": {},
}


@pytest.mark.parametrize("satellites", TREATMENTS)
def test_table_of_each_treatment(helixor, satellites):
    kw = TREATMENTS[satellites]
    r = helixor.arguments("2000/01/01", "2000/12/31", satellites=satellites, **kw)
    n = len(r["number"])
    assert r["satellites"] == satellites
    assert r["main_count"] == 45 and n > 45
    for key in ("name", "v0", "u", "f"):
        assert len(r[key]) == n
    assert r["v0"].dtype == r["u"].dtype == r["f"].dtype == np.float64
    assert ((r["v0"] >= 0) & (r["v0"] <= 360)).all()
    assert (r["f"] > 0).all()
    # Entry numbers count on in table order; the build with the shallow-water heading skips
    # two numbers after the mains.
    gap = 2 if satellites == "latitude-factors" else 0
    assert list(r["number"][:45]) == list(range(1, 46))
    assert list(r["number"][45:]) == list(range(46 + gap, n + 1 + gap))
    assert ("r1" in r) == (satellites != "omit")
    assert r["latitude"] == kw.get("latitude")
    assert r["start"] == {"date": "2000/01/01", "jd": 2451544.5}


def test_treatments_differ_only_in_latitude_dependent_satellites(helixor):
    lat = helixor.arguments("2000/01/01", "2000/06/30", latitude=50)
    omit = helixor.arguments("2000/01/01", "2000/06/29", satellites="omit")
    plain = helixor.arguments("2000/01/01", "2000/06/29", satellites="fixed-factors")
    # The inclusive builds' end after the typed day gives all three the same middle.
    assert lat["middle_jd"] == omit["middle_jd"] == plain["middle_jd"]
    assert (lat["v0"] == omit["v0"]).all() and (lat["v0"] == plain["v0"]).all()
    assert (lat["f"] != omit["f"]).any()
    assert (plain["f"] != omit["f"]).any()
    # The fixed factors are R1 and R2 of one latitude near 50 degrees: close to it.
    np.testing.assert_allclose(plain["f"], lat["f"], rtol=1e-4)


def test_elements_follow_the_start_and_the_middle(helixor):
    a = helixor.elements("2000/01/01", "2000/01/01")
    b = helixor.elements("2000/01/01", "2001/04/25")
    for key in ("s", "h", "p", "p1"):
        assert a["elements"][key] == b["elements"][key]
    assert a["elements"]["N"] != b["elements"]["N"]
    # The node regresses by about 19.34 degrees a year; the middle is 240 days on.
    dn = b["elements"]["N"] - a["elements"]["N"]
    assert -12.8 < dn < -12.6
    assert a["start"]["jd"] == a["middle_jd"] == 2451544.5
    assert set(a["elements"]) == {"s", "h", "p", "p1", "N", "w", "i", "I", "nu", "xi", "nu1",
                                  "nu2", "qu", "r"}


@pytest.mark.parametrize(
    "start, end",
    [
        ("2000/01/01", "2000-12-31"),
        (dt.date(2000, 1, 1), dt.date(2000, 12, 31)),
        (dt.datetime(2000, 1, 1), np.datetime64("2000-12-31")),
        (2451544.5, 2451909.5),
        (np.datetime64("2000-01-01T00:00:00"), "2000/12/31"),
    ],
)
def test_every_date_form_gives_the_same_case(helixor, start, end):
    ref = helixor.arguments("2000/01/01", "2000/12/31", latitude=50)
    got = helixor.arguments(start, end, latitude=50)
    assert got["middle_jd"] == ref["middle_jd"]
    assert (got["v0"] == ref["v0"]).all() and (got["u"] == ref["u"]).all()
    assert (got["f"] == ref["f"]).all()


@pytest.mark.parametrize(
    "satellites, longest",
    [("latitude-factors", 480), ("omit", 479), ("fixed-factors", 479)],
)
def test_span_limits(helixor, satellites, longest):
    start = dt.date(2000, 1, 1)
    helixor.elements(start, start + dt.timedelta(days=longest), satellites=satellites)
    helixor.elements(start, start, satellites=satellites)
    with pytest.raises(ValueError, match="longer than"):
        helixor.elements(start, start + dt.timedelta(days=longest + 1), satellites=satellites)
    with pytest.raises(ValueError, match="before the start"):
        helixor.elements(start, start - dt.timedelta(days=1), satellites=satellites)


def test_inclusive_builds_end_after_the_end_day(helixor):
    lat = helixor.elements("2000/01/01", "2000/01/11")
    omit = helixor.elements("2000/01/01", "2000/01/11", satellites="omit")
    assert lat["end"] == {"date": "2000/01/11", "jd": 2451554.5}
    # The end date as given, with the instant the interval ends.
    assert omit["end"] == {"date": "2000/01/11", "jd": 2451555.5}
    assert omit["middle_jd"] == 2451550.0 and lat["middle_jd"] == 2451549.5


def test_start_calendar_decides_the_end_calendar(helixor):
    # 1582/10/01 is a Julian date; 1582/10/20 read in the Julian calendar is 19 days later
    # (read in the Gregorian calendar it would be 9).
    r = helixor.elements("1582/10/01", "1582/10/20")
    assert r["end"]["jd"] - r["start"]["jd"] == 19
    assert r["end"]["date"] == "1582/10/20"


BAD_CASES = [
    (dict(start=None), "start"),
    (dict(start="2001/02/29"), "does not exist in the Gregorian calendar"),
    (dict(start="0000/01/01"), "years run from 1"),
    (dict(start="2000/13/01"), "month 13"),
    (dict(start="tomorrow"), "not a date"),
    (dict(start=2451545.0), "0 h"),
    (dict(start=dt.datetime(2000, 1, 1, 6)), "0 h"),
    (dict(start=float("nan")), "finite"),
    (dict(end=[2451544.5]), "end"),
    (dict(start=np.datetime64("NaT")), "NaT"),
    (dict(latitude=None), "latitude"),
    (dict(latitude=0), "equator"),
    (dict(latitude=-0.0), "equator"),
    (dict(latitude=90.5), "-90 to 90"),
    (dict(latitude=float("nan")), "not a number"),
    (dict(latitude="50"), "not a number"),
    (dict(latitude=True), "not a number"),
    (dict(satellites="plain"), "satellites"),
    (dict(satellites=1), "satellites"),
    (dict(nodal="formulas"), "nodal"),
    (dict(satellites="omit", nodal="fixed"), "different conventions"),
    (dict(satellites="omit", latitude=50), "not used"),
    (dict(data=42), "directory"),
    (dict(data=""), "empty"),
    (dict(data="a\0b"), "NUL"),
]


@pytest.mark.parametrize("change, message", BAD_CASES)
def test_bad_arguments(helixor, change, message):
    kw = dict(start="2000/01/01", end="2000/12/31", latitude=50.0, satellites="latitude-factors")
    kw.update(change)
    with pytest.raises(ValueError, match=message):
        helixor.arguments(**kw)


def test_keyword_mistakes_are_type_errors(helixor):
    with pytest.raises(TypeError):
        helixor.arguments("2000/01/01", "2000/12/31", latitud=50)


@pytest.mark.parametrize(
    "folder, error, number, filename, text",
    [
        ("missing", "DataFileError", errno.ENOENT, "TIDE3X.DAT", "TIDE3X.DAT"),
        ("no-y", "DataFileError", errno.ENOENT, "TIDE3Y.DAT", "TIDE3Y.DAT"),
        ("truncated", "DataFileError", None, None, "TIDE3X.DAT"),
        ("mismatch", "DataHalt", None, None, "DISAGREE"),
        ("bom", "DataHalt", None, None, "LINE 1 IS NOT A MAIN CONSTITUENT LINE"),
        ("negative", "DataHalt", None, None, "HAS A NEGATIVE SATELLITE COUNT -2"),
    ],
)
def test_data_file_errors(helixor, source_dir, tmp_path, folder, error, number, filename, text):
    # Python's own terms: OSError's errno and filename where the system said why a file
    # cannot be opened, the words alone for a file that ends early or contradicts itself;
    # no PC error number.
    fixtures = source_dir / "tests" / "helixor" / "fixtures"
    if folder == "missing":
        data = tmp_path / "nowhere"
    elif folder == "no-y":
        data = tmp_path
        shutil.copy(fixtures / "minimal" / "TIDE3X.DAT", data)
    else:
        data = fixtures / folder
    with pytest.raises(getattr(helixor, error)) as caught:
        helixor.arguments("2000/01/01", "2000/12/31", latitude=50, data=data)
    assert isinstance(caught.value, OSError)
    assert isinstance(caught.value, helixor.DataFileError)
    assert caught.value.errno == number
    if filename is None:
        assert caught.value.filename is None
    else:
        assert os.path.basename(caught.value.filename) == filename
        assert os.path.dirname(caught.value.filename) == str(data)
    assert not hasattr(caught.value, "pc_error")
    assert text in str(caught.value)


def test_not_held_to_the_pc_tables_150_entries(helixor, build_dir, source_dir, tmp_path):
    # TIDE3Y.DAT's 28 compounds four times over: 45 + 2 + 112 entries, more than the PC's
    # table holds. The program halts; the library gives every row, each copy of a compound
    # with the values of the first.
    shutil.copy(source_dir / "data" / "TIDE3X.DAT", tmp_path)
    (tmp_path / "TIDE3Y.DAT").write_bytes((source_dir / "data" / "TIDE3Y.DAT").read_bytes() * 4)
    done = subprocess.run([str(build_dir / "helixor"), "table", "--data", str(tmp_path), "--from",
                           "2000/01/01", "--to", "2000/12/31", "--latitude", "50"],
                          capture_output=True)
    assert done.returncode == 2
    r = helixor.arguments("2000/01/01", "2000/12/31", latitude=50, data=tmp_path)
    ref = helixor.arguments("2000/01/01", "2000/12/31", latitude=50)
    assert len(r["name"]) == 45 + 4 * 28 and r["main_count"] == 45
    for copy in range(4):
        rows = slice(45 + 28 * copy, 45 + 28 * (copy + 1))
        assert list(r["name"][rows]) == list(ref["name"][45:])
        for key in ("v0", "u", "f"):
            assert (r[key][rows] == ref[key][45:]).all(), key


def test_data_given_as_path_or_bytes(helixor, source_dir):
    data = source_dir / "data"
    a = helixor.arguments("2000/01/01", "2000/12/31", latitude=50, data=data)
    b = helixor.arguments("2000/01/01", "2000/12/31", latitude=50, data=os.fsencode(data))
    c = helixor.arguments("2000/01/01", "2000/12/31", latitude=50)
    assert (a["f"] == b["f"]).all() and (a["f"] == c["f"]).all()
