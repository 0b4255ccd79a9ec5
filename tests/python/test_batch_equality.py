"""The module's values equal the batch commands' to the last bit: helixor table and
elements in the three builds over random cases, orbitron table by date and by node."""

import csv
import datetime as dt
import io
import json
import random
import subprocess
import warnings

import numpy as np
import pytest

BUILDS = {"latitude-factors": "helixor", "omit": "helixor-omit", "fixed-factors": "helixor-plain"}
LONGEST = {"latitude-factors": 480, "omit": 479, "fixed-factors": 479}


def batch(build_dir, program, *args):
    done = subprocess.run([str(build_dir / program), *args], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout


def random_cases(seed, count):
    rng = random.Random(seed)
    cases = []
    for k in range(count):
        satellites = list(BUILDS)[k % 3]
        start = dt.date(1800, 1, 1) + dt.timedelta(days=rng.randrange(146000))
        span = rng.choice([0, 1, LONGEST[satellites], rng.randrange(LONGEST[satellites] + 1)])
        end = start + dt.timedelta(days=span)
        latitude = None
        if satellites == "latitude-factors":
            latitude = rng.choice([rng.uniform(-90, 90), rng.uniform(-1, 1), 90.0, -90.0,
                                   float(rng.randrange(-89, 90) or 45)])
        cases.append((satellites, start.strftime("%Y/%m/%d"), end.strftime("%Y-%m-%d"), latitude))
    return cases


def turn_degrees(a):
    """An angle in [0, 360) as every machine output gives V0 + u: unchanged when it is
    already there, otherwise reduced by whole turns."""
    if 0 <= a < 360:
        return a
    r = float(np.fmod(a, 360.0))
    if r < 0:
        r += 360
    return 0.0 if r >= 360 else r


def signed_degrees(u):
    """u in (-180, 180] as every machine output gives it, in the same way."""
    if -180 < u <= 180:
        return u
    r = turn_degrees(u)
    return r - 360 if r > 180 else r


def same(a, b):
    """Equal to the last bit (floats compared as floats, -0.0 apart from 0.0)."""
    if isinstance(a, float) or isinstance(b, float):
        return float(a) == float(b) and np.signbit(a) == np.signbit(b)
    return a == b


@pytest.mark.parametrize("satellites, start, end, latitude", random_cases(11, 36))
def test_arguments_equal_helixor_table(helixor, build_dir, source_dir, satellites, start, end,
                                       latitude):
    args = ["table", "--data", str(source_dir / "data"), "--from", start, "--to", end,
            "--format", "json"]
    if latitude is not None:
        args += ["--latitude", repr(latitude)]
    want = json.loads(batch(build_dir, BUILDS[satellites], *args))
    got = helixor.arguments(start, end, latitude=latitude, satellites=satellites)
    # The command's output names its program; a library result names none.
    assert "program" not in got
    for key in ("satellites", "latitude", "start", "end", "middle_jd"):
        assert got[key] == want[key], key
    for key in ("r1", "r2"):
        assert (key in got) == (key in want)
        if key in want:
            assert same(got[key], want[key])
    assert got["elements"].keys() == want["elements"].keys()
    for key, value in want["elements"].items():
        assert same(got["elements"][key], value), key
    rows = want["constituents"]
    assert got["number"].tolist() == [r["number"] for r in rows]
    assert got["name"].tolist() == [r["name"] for r in rows]
    for key in ("v0", "f"):
        assert all(same(g, r[key]) for g, r in zip(got[key].tolist(), rows)), key
    # The command gives u in (-180, 180].
    assert all(same(signed_degrees(g), r["u"]) for g, r in zip(got["u"].tolist(), rows)), "u"


@pytest.mark.parametrize("folder", ["rules", "minimal"])
def test_fixture_tables_equal_helixor_table(helixor, build_dir, source_dir, folder):
    # The rules fixture holds an empty name and one with a leading blank (" N2"): names
    # lose their right-hand padding only, in the module as in the command.
    data = str(source_dir / "tests" / "helixor" / "fixtures" / folder)
    want = json.loads(batch(build_dir, "helixor", "table", "--data", data, "--from",
                            "2000/01/01", "--to", "2000/12/31", "--latitude", "50",
                            "--format", "json"))
    got = helixor.arguments("2000/01/01", "2000/12/31", latitude=50, data=data)
    rows = want["constituents"]
    assert got["number"].tolist() == [r["number"] for r in rows]
    assert got["name"].tolist() == [r["name"] for r in rows]
    for key in ("v0", "f"):
        assert all(same(g, r[key]) for g, r in zip(got[key].tolist(), rows)), key
    assert all(same(signed_degrees(g), r["u"]) for g, r in zip(got["u"].tolist(), rows)), "u"


@pytest.mark.parametrize("satellites", BUILDS)
def test_v0_plus_u_equals_the_csv_column(helixor, build_dir, source_dir, satellites):
    latitude = 53.5 if satellites == "latitude-factors" else None
    args = ["table", "--data", str(source_dir / "data"), "--from", "2025/01/01", "--to",
            "2025/12/31"] + (["--latitude", "53.5"] if latitude else [])
    rows = list(csv.DictReader(io.StringIO(batch(build_dir, BUILDS[satellites], *args))))
    got = helixor.arguments("2025/01/01", "2025/12/31", latitude=latitude, satellites=satellites)
    # The command gives V0 + u in [0, 360).
    assert [turn_degrees(g) for g in got["v0_plus_u"].tolist()] == [float(r["v0_plus_u"])
                                                                    for r in rows]
    assert got["f"].tolist() == [float(r["f"]) for r in rows]


@pytest.mark.parametrize("satellites, start, end, latitude", random_cases(12, 12))
def test_elements_equal_helixor_elements(helixor, build_dir, satellites, start, end, latitude):
    want = json.loads(batch(build_dir, BUILDS[satellites], "elements", "--from", start, "--to",
                            end, "--format", "json"))
    got = helixor.elements(start, end, satellites=satellites)
    assert "program" not in got
    for key in ("start", "end", "middle_jd"):
        assert got[key] == want[key], key
    for key, value in want["elements"].items():
        assert same(got["elements"][key], value), key


def test_node_factors_equal_orbitron_table_by_date(helixor, build_dir):
    rng = random.Random(13)
    days = [dt.date(1800, 1, 1) + dt.timedelta(days=rng.randrange(146000)) for _ in range(25)]
    got = helixor.node_factors(days)
    for k, day in enumerate(days):
        want = json.loads(batch(build_dir, "orbitron", "table", "--date",
                                day.strftime("%Y/%m/%d"), "--format", "json"))
        assert want["date"]["jd"] == got["jd"][k]
        rows = want["constituents"]
        assert got["name"].tolist() == [r["name"] for r in rows]
        assert all(same(g, r["f"]) for g, r in zip(got["f"][k].tolist(), rows))
        assert all(same(signed_degrees(g), r["u"]) for g, r in zip(got["u"][k].tolist(), rows))


@pytest.mark.parametrize("node, names", [("0:360:0.25", "M2,K1,O1,L2,M1,K2"),
                                         ("350:-10:-7.3", None)])
def test_node_factors_at_node_equal_orbitron_table_by_node(helixor, build_dir, node, names):
    args = ["table", "--node", node, "--format", "json"]
    if names:
        args += ["--constituents", names]
    rows = json.loads(batch(build_dir, "orbitron", *args))["rows"]
    width = len(names.split(",")) if names else 37
    nodes = [r["n"] for r in rows[::width]]
    got = helixor.node_factors_at_node(np.array(nodes), names)
    assert got["N"].tolist() == nodes
    assert got["name"].tolist() * len(nodes) == [r["name"] for r in rows]
    assert all(same(g, r["f"]) for g, r in zip(got["f"].ravel().tolist(), rows))
    assert all(same(signed_degrees(g), r["u"]) for g, r in zip(got["u"].ravel().tolist(), rows))


@pytest.mark.parametrize(
    "args, kw",
    [
        (["--from", "2001/02/29", "--to", "2001/03/01", "--latitude", "50"],
         dict(start="2001/02/29", end="2001/03/01", latitude=50)),
        (["--from", "2000/01/01", "--to", "1999/12/31", "--latitude", "50"],
         dict(start="2000/01/01", end="1999/12/31", latitude=50)),
        (["--from", "2000/01/01", "--to", "2001/05/01", "--latitude", "50"],
         dict(start="2000/01/01", end="2001/05/01", latitude=50)),
        (["--from", "2000/01/01", "--to", "2000/02/01", "--latitude", "0"],
         dict(start="2000/01/01", end="2000/02/01", latitude=0)),
        (["--from", "2000/01/01", "--to", "2000/02/01", "--latitude", "91"],
         dict(start="2000/01/01", end="2000/02/01", latitude=91)),
    ],
)
def test_messages_are_the_batch_commands(helixor, build_dir, source_dir, args, kw):
    done = subprocess.run([str(build_dir / "helixor"), "table", "--data", str(source_dir / "data"),
                           *args], capture_output=True, text=True)
    assert done.returncode == 64
    message = done.stderr.splitlines()[0].split(": ", 1)[1]
    with pytest.raises(ValueError) as caught:
        helixor.arguments(**kw)
    # The module names the argument where the command names its option.
    text = str(caught.value)
    for argument, option in (("start: ", "--from: "), ("end: ", "--to: "),
                             ("latitude", "--latitude")):
        if text.startswith(argument):
            text = option + text[len(argument):]
    assert text == message


@pytest.mark.parametrize("folder", ["nowhere", "mismatch", "truncated", "bom", "negative"])
def test_data_file_messages_are_the_batch_commands(helixor, build_dir, source_dir, folder):
    data = str(source_dir / "tests" / "helixor" / "fixtures" / folder)
    done = subprocess.run([str(build_dir / "helixor"), "table", "--data", data, "--from",
                           "2000/01/01", "--to", "2000/12/31", "--latitude", "50"],
                          capture_output=True, text=True)
    assert done.returncode in (1, 2) and done.stdout == ""
    with pytest.raises(helixor.DataFileError) as caught:
        helixor.arguments("2000/01/01", "2000/12/31", latitude=50, data=data)
    assert isinstance(caught.value, helixor.DataHalt) == (done.returncode == 2)
    if isinstance(caught.value, helixor.DataHalt):
        assert "helixor table: " + str(caught.value) == done.stderr.rstrip("\n")
    else:
        # A file that cannot be opened or ends early: the command's words carry its PC error
        # number, the module's are Python's own; both name the same file.
        assert caught.value.filename is None or caught.value.filename.startswith(data + "/")
        assert str(caught.value).endswith(("TIDE3X.DAT'", "TIDE3X.DAT ends where a record is "
                                           "still due"))
        assert done.stderr.rstrip("\n").endswith(" reading " + data + "/TIDE3X.DAT")


@pytest.mark.parametrize("fixture, args, kw", [
    ("noaa_1612340.json", [], {}),  # Honolulu: MSL 1.412 above the station datum
    ("ticon_brest_822_fra_uhslc_fd.json", ["--from-year", "2010", "--nodal", "satellites"],
     dict(from_year=2010, nodal="satellites")),
])
def test_datums_equal_helixor_datums(helixor, build_dir, source_dir, fixture, args, kw):
    # The same call gives the same numbers: above the station datum, from 2000 by default.
    path = source_dir / "tests" / "fixtures" / "peer" / "stations" / fixture
    out = json.loads(batch(build_dir, "helixor", "datums", "--station", str(path),
                           "--format", "json", *args))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", helixor.SkippedConstituentWarning)
        s = helixor.read_station(path)
    got = helixor.datums(s, **kw)
    assert out["reference"] == "station datum" and s.z0 == out["z0"] != 0
    assert got["start_jd"] == helixor.julian_day(f"{out['from_year']}/01/01")
    for row in out["datums"]:
        assert got[row["name"]] == row["computed"], row["name"]
        if row["published"] is not None:
            assert got["published"][row["name"]] == row["published"], row["name"]
    # Above one of its datums: the same heights less that datum's height.
    mllw = s.datums["MLLW"]
    above = helixor.datums(s, datum="MLLW", **kw)
    for row in out["datums"]:
        assert abs(above[row["name"]] - (row["computed"] - mllw)) < 1e-12, row["name"]
    assert above["published"]["MLLW"] == 0
