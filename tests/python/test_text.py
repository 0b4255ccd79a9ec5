"""Text between Python and the suite: names of the PC character set read as the batch
commands write them, strings without a UTF-8 form refused, paths as the bytes they are."""

import json
import os
import shutil
import subprocess

import pytest

CASE = dict(start="2000/01/01", end="2000/12/31", latitude=50.0)


def data_copy(source_dir, folder, x=(), y=()):
    """The shipped data in `folder`, each (old, new) of x and y replaced in TIDE3X / TIDE3Y."""
    os.makedirs(folder)
    for name, changes in (("TIDE3X.DAT", x), ("TIDE3Y.DAT", y)):
        content = (source_dir / "data" / name).read_bytes()
        for old, new in changes:
            assert len(old) == len(new) and old in content
            content = content.replace(old, new)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
    return folder


def test_names_of_the_pc_character_set(helixor, build_dir, source_dir, tmp_path):
    # MSM renamed M\x9bM in both of its records: code page 437's 0x9B is the cent sign.
    data = data_copy(source_dir, str(tmp_path / "data"), x=[(b"      MSM ", b"      M\x9bM ")])
    got = helixor.arguments(**CASE, data=data)
    assert "M\N{CENT SIGN}M" in list(got["name"]) and "MSM" not in list(got["name"])
    done = subprocess.run([str(build_dir / "helixor"), "table", "--data", data, "--from",
                           CASE["start"], "--to", CASE["end"], "--latitude", "50",
                           "--format", "json"], capture_output=True, check=True)
    want = json.loads(done.stdout.decode("utf-8"))
    assert list(got["name"]) == [row["name"] for row in want["constituents"]]


def test_halt_message_names_as_pc_text(helixor, build_dir, source_dir, tmp_path):
    # MO3 made of M2 and "\x811", a constituent that is not in TIDE3X.DAT (0x81 is u umlaut).
    data = data_copy(source_dir, str(tmp_path / "data"), y=[(b"1 M2           1 O1",
                                                             b"1 M2           1 \x811")])
    with pytest.raises(helixor.DataHalt) as caught:
        helixor.arguments(**CASE, data=data)
    done = subprocess.run([str(build_dir / "helixor"), "table", "--data", data, "--from",
                           CASE["start"], "--to", CASE["end"], "--latitude", "50"],
                          capture_output=True)
    assert done.returncode == 2
    said = done.stderr.decode("cp437").removeprefix("helixor table: ").rstrip("\n")
    assert str(caught.value) == said
    assert "CONSTITUENT \N{LATIN SMALL LETTER U WITH DIAERESIS}1 " in said


@pytest.mark.parametrize("call", [
    lambda h: h.julian_day("2000/01/01\ud800"),
    lambda h: h.julian_day(["2000/01/01", "\udcff"]),
    lambda h: h.elements("\ud800", "2000/01/01"),
    lambda h: h.elements("2000/01/01", "2000/01/02", satellites="omit\ud800"),
    lambda h: h.node_factors(2451545.5, "M2\ud800"),
    lambda h: h.node_factors_at_node(0.0, ["M2", "\udcff"]),
    lambda h: h.arguments(**CASE, data="/tmp/\ud800"),
])
def test_strings_without_utf8_form_are_value_errors(helixor, call):
    with pytest.raises(ValueError, match="has no (UTF-8 form|form in the file system)"):
        call(helixor)


def test_path_bytes_are_taken_as_they_are(helixor, source_dir, tmp_path):
    # A directory whose name is no UTF-8, given as bytes or as os.fsdecode gives it.
    folder = os.fsencode(tmp_path) + b"/data\xff"
    os.mkdir(folder)
    for name in ("TIDE3X.DAT", "TIDE3Y.DAT"):
        shutil.copy(source_dir / "data" / name, os.fsdecode(folder))
    want = helixor.arguments(**CASE)
    for data in (folder, os.fsdecode(folder)):
        got = helixor.arguments(**CASE, data=data)
        assert list(got["name"]) == list(want["name"]) and (got["f"] == want["f"]).all()
    missing = os.fsencode(tmp_path) + b"/none\xff"
    with pytest.raises(helixor.DataFileError) as caught:
        helixor.arguments(**CASE, data=missing)
    assert caught.value.filename == os.fsdecode(missing) + "/TIDE3X.DAT"
