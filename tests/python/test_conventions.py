"""arguments_at, yearly and compare: bit for bit the batch commands' CSV read back; the
identity columns, the outputs' angle ranges and the names taken everywhere."""

import csv
import datetime as dt
import io
import os
import signal
import subprocess
import sys
import time

import numpy as np
import pytest


def csv_rows(build_dir, source_dir, program, *args):
    done = subprocess.run([str(build_dir / program), *args, "--data", str(source_dir / "data")],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return list(csv.DictReader(io.StringIO(done.stdout)))


def number(text):
    return float(text) if text != "" else np.nan


def same(a, b):
    return a == b or (np.isnan(a) and np.isnan(b))


@pytest.mark.parametrize("nodal, program, latitude", [
    ("satellites", "helixor", 52.5), ("omit", "helixor", None), ("fixed", "helixor-omit", None)])
def test_arguments_at_is_the_arguments_command(helixor, build_dir, source_dir, nodal, program,
                                               latitude):
    times = ["1815-06-18T11:30:00Z", "2000-01-01T00:00:00Z", "2093-12-31T23:59:59.250Z"]
    args = ["arguments", "--at", ",".join(times), "--nodal", nodal]
    if latitude is not None:
        args += ["--latitude", str(latitude)]
    rows = csv_rows(build_dir, source_dir, program, *args)
    when = np.array([t[:-1] for t in times], dtype="datetime64[ms]")
    got = helixor.arguments_at(when, latitude=latitude, nodal=nodal)
    n = len(got["name"])
    assert got["v0"].shape == (3, n) and len(rows) == 3 * n
    # The library path's whole set: more than the PC table's data files hold.
    assert n > len(helixor.arguments("2000/01/01", "2000/01/02", satellites="omit")["name"])
    for k, row in enumerate(rows):
        t, c = divmod(k, n)
        assert row["name"] == got["name"][c] and float(row["jd"]) == got["jd"][t]
        for key in ("v0", "u", "v0_plus_u", "f"):
            assert float(row[key]) == got[key][t, c], (row["name"], key)
        assert float(row["speed"]) == got["speed"][c] and row["doodson"] == got["doodson"][c]


@pytest.mark.parametrize("nodal, latitude", [("satellites", -33.9), ("omit", None),
                                             ("fixed", None), ("formulas", None)])
def test_yearly_is_the_yearly_command(helixor, build_dir, source_dir, nodal, latitude):
    args = ["yearly", "--from-year", "1700", "--to-year", "2100", "--nodal", nodal]
    if latitude is not None:
        args += ["--latitude", str(latitude)]
    rows = csv_rows(build_dir, source_dir, "helixor", *args)
    got = helixor.yearly(1700, 2100, nodal=nodal, latitude=latitude)
    n = len(got["name"])
    assert got["v0_plus_u"].shape == (401, n) and len(rows) == 401 * n
    for k, row in enumerate(rows):
        y, c = divmod(k, n)
        assert int(row["year"]) == got["year"][y] and row["name"] == got["name"][c]
        for key in ("v0_plus_u", "u", "f", "speed"):
            assert float(row[key]) == (got[key][y, c] if key != "speed" else got[key][c]), key
        assert row["doodson"] == got["doodson"][c]


def test_compare_is_the_compare_command(helixor, build_dir, source_dir):
    for date, latitude in [("2000/07/02", 10), ("1950-03-01T06:00:00Z", 45), ("2031/12/31", -70)]:
        rows = csv_rows(build_dir, source_dir, "helixor", "compare", "--date", date,
                        "--latitude", str(latitude))
        when = date if "T" not in date else np.datetime64(date[:-1])
        got = helixor.compare(when, latitude)
        assert [r["name"] for r in rows] == list(got["name"])
        for k, row in enumerate(rows):
            for key in ("f_satellites", "u_satellites", "f_omit", "u_omit", "f_fixed", "u_fixed",
                        "f_formulas", "u_formulas", "speed"):
                assert same(number(row[key]), got[key][k]), (row["name"], key)
            assert row["flag"] == got["flag"][k] and row["doodson"] == got["doodson"][k]


def test_identity_of_every_output(helixor):
    # M2 is 255.555, tau twice: 2 (15 + h' - s') + 2 s' = 30 - 2 (s' - h') degrees an hour.
    outputs = [helixor.arguments("2000/01/01", "2000/02/01", latitude=50),
               helixor.arguments(["2000/01/01"], ["2000/02/01"], latitude=50),
               helixor.arguments_at(2451545.0, latitude=50),
               helixor.yearly(2000, 2000, nodal="omit"),
               helixor.compare("2000/01/01", 50),
               helixor.node_factors("2000/01/01"),
               helixor.node_factors_at_node([0.0, 90.0])]
    for r in outputs:
        names = list(r["name"])
        m2, sa = names.index("M2"), names.index("SA")
        assert r["doodson"][m2] == "255.555" and list(r["doodson_numbers"][m2]) == [2, 0, 0, 0, 0, 0]
        assert r["doodson_numbers"].shape == (len(names), 6)
        assert abs(r["speed"][m2] - 28.9841042) < 1e-6 and abs(r["speed"][sa] - 0.0410686) < 1e-6
        assert r["doodson"][sa] == "056.555"


def test_angles_in_the_outputs_ranges(helixor):
    # A year and a case whose u and V0 + u fall outside one turn in the table's own sums.
    every = [helixor.arguments("2000/01/01", "2000/12/31", latitude=45),
             helixor.arguments_at(np.arange(2451545.0, 2451545.0 + 400, 7.3), latitude=45),
             helixor.yearly(1990, 2010, nodal="formulas"),
             helixor.node_factors(np.arange(2440000.5, 2450000.5, 97.0)),
             helixor.node_factors_at_node(np.arange(0.0, 360.0, 1.0))]
    for r in every:
        assert ((r["u"] > -180) & (r["u"] <= 180)).all() and (r["u"] < 0).any()
        if "v0_plus_u" in r:
            assert ((r["v0_plus_u"] >= 0) & (r["v0_plus_u"] < 360)).all()
    # S2 at 0 h: V0 + u is 0 (not -0.08), u of N = 180 is 0 or -0 (not 360).
    s2 = helixor.yearly(2000, 2000, nodal="formulas", constituents="S2")
    assert 0 <= s2["v0_plus_u"][0, 0] < 1e-9
    half = helixor.node_factors_at_node(180.0, "M2")
    assert -180 < half["u"][()] <= 180


def test_arguments_at_under_the_formulas_are_the_yearly_tables_at_mid_year(helixor):
    # The yearly tables take u and f of the formulas at the middle of each year: arguments_at
    # there, under the same convention (any letter case), gives them, and V0 is that of every
    # other convention.
    y = helixor.yearly(1995, 2031, nodal="formulas", constituents="M2,S2,N2,K1,O1,MF,MM,M4")
    a = helixor.arguments_at(y["middle_jd"], nodal="Formulas", constituents=list(y["name"]))
    assert a["nodal"] == "formulas" and a["latitude"] is None and "r1" not in a
    order = [list(a["name"]).index(n) for n in y["name"]]
    assert sorted(order) == list(range(len(y["name"])))
    assert np.max(np.abs(a["f"][:, order] - y["f"])) < 1e-12
    assert np.max(np.abs((a["u"][:, order] - y["u"] + 180) % 360 - 180)) < 1e-9
    omit = helixor.arguments_at(y["middle_jd"], nodal="omit", constituents=list(y["name"]))
    assert (a["v0"] == omit["v0"]).all()
    assert not np.allclose(a["f"], omit["f"])


def test_arguments_at_against_the_interval_case(helixor):
    # A year's interval: V0 at 0 h of the start is the interval's; at the middle M2, K1 and
    # O1 (whose perigee satellites are small) are near the interval's u and f, while L2's f,
    # with the perigee of the start in the interval case, is far from the instant's.
    case = helixor.arguments("2001/01/01", "2001/12/31", satellites="omit")
    at = helixor.arguments_at([case["start"]["jd"], case["middle_jd"]], nodal="omit",
                              constituents="M2,K1,O1,L2")
    for c, name in enumerate(at["name"]):
        k = list(case["name"]).index(name)
        assert at["v0"][0, c] == case["v0"][k], name
        if name != "L2":
            assert abs(at["u"][1, c] - case["u"][k]) < 0.15 and abs(at["f"][1, c] - case["f"][k]) < 0.006
    l2 = list(at["name"]).index("L2")
    assert abs(at["f"][1, l2] - case["f"][list(case["name"]).index("L2")]) > 0.05


def test_names_and_conventions_taken(helixor):
    by_alias = helixor.arguments_at(2451545.0, nodal="omit", constituents=["lam2", "RHO", "NO1",
                                                                           "alpha2", "m(ks)2"])
    # The model's order; NO1 is the library's compound N2 - O1, not M1.
    assert list(by_alias["name"]) == ["RHO1", "H1", "H2", "LDA2", "NO1"]
    assert list(helixor.node_factors(2451545.0, "lambda2, Rho")["name"]) == ["LDA2", "RHO1"]
    assert list(helixor.compare("2000/01/01", 45, constituents="mfm")["name"]) == ["MTM"]
    # The library set has what the PC table lacks, by name.
    assert sorted(helixor.yearly(2000, 2000, nodal="omit", constituents="msqm,ma2")["name"]) == \
        ["MA2", "MSQM"]
    # nodal= and satellites= name the same conventions.
    a = helixor.arguments("2000/01/01", "2000/02/01", nodal="fixed")
    b = helixor.arguments("2000/01/01", "2000/02/01", satellites="fixed-factors")
    assert (a["u"] == b["u"]).all() and a["satellites"] == "fixed-factors"
    sat = helixor.arguments_at(2451545.0, latitude=45, satellites="latitude-factors")
    assert (sat["f"] == helixor.arguments_at(2451545.0, latitude=45, nodal="satellites")["f"]).all()


@pytest.mark.parametrize("call, message", [
    (lambda h: h.arguments_at(2451545.0, nodal="omit", constituents="M2,XX9"), "XX9"),
    (lambda h: h.arguments_at(2451545.0, nodal="formulas", latitude=45), "latitude"),
    (lambda h: h.arguments_at(2451545.0, nodal="formulas", satellites="omit"), "different"),
    (lambda h: h.arguments_at(2451545.0, nodal="lunar"), "nodal"),
    (lambda h: h.arguments_at(2451545.0, nodal="omit", satellites="fixed-factors"), "different"),
    (lambda h: h.arguments_at(2451545.0), "latitude"),
    (lambda h: h.arguments_at(2451545.0, nodal="omit", latitude=45), "latitude"),
    (lambda h: h.yearly(2001, 2000, nodal="omit"), "before"),
    (lambda h: h.yearly(0, 2000, nodal="omit"), "from_year"),
    (lambda h: h.yearly(2000.0, 2000, nodal="omit"), "from_year"),
    (lambda h: h.yearly(2000, 2000, nodal="formulas", latitude=45), "latitude"),
    (lambda h: h.yearly(2000, 2000, nodal="formulas", constituents="XX9"), "XX9"),
    (lambda h: h.compare("2000/01/01", 0), "latitude"),
    (lambda h: h.compare("2000/01/01", 45, constituents="MSQM"), "MSQM"),
    (lambda h: h.node_factors(2451545.0, "H1"), "H1"),
])
def test_bad_arguments_are_refused(helixor, call, message):
    with pytest.raises(ValueError, match=message):
        call(helixor)


def test_the_library_file_is_optional_and_the_set_is_named(helixor, source_dir, tmp_path):
    import shutil

    for name in ("TIDE3X.DAT", "TIDE3Y.DAT"):
        shutil.copy(source_dir / "data" / name, tmp_path / name)
    data = source_dir / "data"
    bare = helixor.arguments_at("2000/01/01", nodal="omit", data=tmp_path)
    full = helixor.arguments_at("2000/01/01", nodal="omit", data=data)
    assert bare["constituent_set"] == "data files"
    assert full["constituent_set"] == "data files and library"
    # The data files' own constituents, those of arguments() for the same directory.
    names = list(helixor.arguments("2000/01/01", "2000/01/02", satellites="omit",
                                   data=tmp_path)["name"])
    assert list(bare["name"]) == names and len(full["name"]) > len(names)
    assert list(full["name"][:45]) == names[:45]
    assert np.array_equal(bare["v0"][:45], full["v0"][:45])
    years = helixor.yearly(2000, 2001, nodal="fixed", data=tmp_path)
    assert years["constituent_set"] == "data files" and list(years["name"]) == names
    assert helixor.yearly(2000, 2001, nodal="fixed")["constituent_set"] == "data files and library"
    with pytest.raises(ValueError, match="MSQM"):
        helixor.arguments_at("2000/01/01", nodal="omit", constituents="MSQM", data=tmp_path)
    (tmp_path / "constituents-library.txt").mkdir()
    with pytest.raises(helixor.DataFileError, match="constituents-library.txt"):
        helixor.arguments_at("2000/01/01", nodal="omit", data=tmp_path)


def test_arguments_at_memory_follows_the_constituents_asked_for(python_path):
    # 200,000 instants of one constituent: its four outputs are 6.4 MB; the whole model's V0,
    # u and f at every instant would be hundreds of MB.
    code = """
import resource, numpy as np, helixor
when = np.linspace(2451545.0, 2451545.0 + 3650, 200_000)
helixor.arguments_at(when[:10], latitude=50, constituents="M2")
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
one = helixor.arguments_at(when, latitude=50, constituents="M2")
after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
few = helixor.arguments_at(when[::997], latitude=50, constituents="M2")
print(after - before)
print(bool((one["v0_plus_u"][::997] == few["v0_plus_u"]).all() and (one["f"][::997] == few["f"]).all()))
"""
    env = dict(os.environ, PYTHONPATH=python_path)
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    grown, same = done.stdout.split()
    assert int(grown) < 40_000, f"arguments_at of one constituent grew the process by {grown} KiB"
    assert same == "True"  # each instant's values whatever the blocks


def test_ctrl_c_stops_arguments_at_promptly(python_path):
    code = """
import numpy as np, helixor
when = np.linspace(2415020.5, 2488069.5, 1_000_000)
print("started", flush=True)
try:
    helixor.arguments_at(when, latitude=50, constituents="M2")
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", flush=True)
"""
    env = dict(os.environ, PYTHONPATH=python_path)
    child = subprocess.Popen([sys.executable, "-c", code], env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "started\n"
    time.sleep(0.5)
    child.send_signal(signal.SIGINT)
    sent = time.monotonic()
    out, err = child.communicate(timeout=120)
    took = time.monotonic() - sent
    assert out == "interrupted\n", err
    assert took < 2, f"the call went on for {took:.1f} s after Ctrl-C"
