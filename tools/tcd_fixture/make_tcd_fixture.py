#!/usr/bin/env python3
"""Makes tests/fixtures/tcd/: a small harmonics file in TCD format of a few stations of
Debian's xtide-data (public domain NOAA data), built with tcd-utils, and the constants of
one of its stations as a suite JSON station file.

Run by hand (never by CI), with tcd-utils and xtide-data installed:
    python3 tools/tcd_fixture/make_tcd_fixture.py [INSTALLED.tcd]
(TCD_FIXTURE_WORK=DIR keeps the text files it builds from in DIR, to look at.)

restore_tide_db writes the installed file as text (harmonics.txt and offsets.xml); the
stations named below are taken from it as they are, and build_tide_db makes the fixture
from them. The file's constituent table keeps its names and speeds only: its equilibrium
arguments and node factors are written as 0 and 1 for one year (the suite computes its
own and never reads them). One station is made here, clearly named: San Francisco's
constants converted to metres (0.3048 m to the foot), without a station id, since the
installed file has no station in metres.
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "tests", "fixtures", "tcd"))

REFERENCES = [
    "San Francisco, San Francisco Bay, California",
    "Nawiliwili, Nawiliwili Harbor, Kauai Island, Hawaii",
    "Port Allen, Hanapepe Bay, Kauai Island, Hawaii",
    "Pollock Rip Channel (Butler Hole), Massachusetts Current",
    "Hell Gate (off Mill Rock), New York Current",
]
SUBORDINATES = [
    "Alameda, San Francisco Bay, California (sub)",
    "Ano Nuevo Island, California",
    "Alcatraz Island, San Francisco Bay, California",
    "Rincon Point, Pier 22\u00bd, San Francisco Bay, California (sub)",
    "Port Allen, Hanapepe Bay, Kauai Island, Hawaii (sub)",
    "Old Man Shoal, Nantucket Shoals, Massachusetts Current",
    "Mill Rock, west of, East River, New York Current",
]
METRES_FROM = "San Francisco, San Francisco Bay, California"
METRES_NAME = "San Francisco, San Francisco Bay, California (in metres)"


def read(path):
    with open(path, encoding="latin-1") as f:
        return f.read()


def parse_harmonics(text):
    """The text's constituents (name, speed) and its station blocks by name:
    (comment lines, name, meridian line, datum line, constituent lines)."""
    lines = text.split("\n")
    i = lines.index("# Number of constituents") + 1
    count = int(lines[i])
    i += 1
    while lines[i].startswith("#"):
        i += 1
    constituents = [tuple(lines[i + k].split()) for k in range(count)]
    end = lines.index("# ------------- End congen output -------------")
    # The comments between the constituent tables and the stations end with the line of
    # MERCHANTABILITY (build_tide_db looks for it); the first station's own follow.
    j = next(k for k in range(end, len(lines)) if "MERCHANTABILITY" in lines[k]) + 1
    preamble = lines[end:j] + ["#"]
    stations = {}
    comments = []
    while j < len(lines):
        line = lines[j]
        if line.startswith("#") or not line.strip():
            comments.append(line)
            j += 1
            continue
        name, meridian, datum = line, lines[j + 1], lines[j + 2]
        body = lines[j + 3 : j + 3 + count]
        stations[name] = (comments, name, meridian, datum, body)
        comments = []
        j += 3 + count
    return constituents, preamble, stations


def station_text(block):
    comments, name, meridian, datum, body = block
    return "\n".join(comments + [name, meridian, datum] + body)


def in_metres(block, constituents):
    """The station's constants in metres (0.3048 m to the foot) and its epochs referred to
    the standard time of 120 degrees west (UTC-8), g = G + a S / 15 with S = -120 degrees
    east, under a name of its own and without a station id."""
    comments, name, meridian, datum, body = block
    assert meridian.split()[0] == "+00:00"
    meridian = "-08:00 " + meridian.split()[1]
    comments = [c for c in comments if not c.startswith("# station_id")]
    comments = [c.replace("!units: feet", "!units: meters") for c in comments]
    value, unit = datum.split()
    assert unit == "feet"
    datum = "%.4f meters" % round(float(value) * 0.3048, 4)
    speeds = dict(constituents)
    out = []
    for line in body:
        parts = line.split()
        if parts[0] == "x":
            out.append(line)
            continue
        amplitude = round(float(parts[1]) * 0.3048, 4)
        epoch = round((float(parts[2]) + float(speeds[parts[0]]) * -120 / 15) % 360, 2) % 360
        out.append("%-15s %.4f %7.2f" % (parts[0], amplitude, epoch))
    return (comments, METRES_NAME, meridian, datum, out)


def constituent_tables(text):
    """The constituent section as build_tide_db reads it, its comments and its names and
    speeds as the installed file has them, its tables cut to one year of equilibrium
    arguments 0 and node factors 1."""
    lines = text.split("\n")
    begin = lines.index("# ------------- Begin congen output -------------")
    end = lines.index("# ------------- End congen output -------------")
    out = []
    table = None  # the value written for each constituent of the table being cut
    tables = 0
    year = False
    for line in lines[begin:end]:
        if line.startswith("#"):
            out.append(line)
            year = "Starting year" in line
            continue
        if year:
            out.append("2020")
            year = False
            continue
        if table is None and out[-1].startswith("#") and re.fullmatch(r"\d+", line) and \
                "DO NOT REMOVE" in out[-1]:
            table = "0.00" if tables == 0 else "1.0000"
            tables += 1
            out.append("1")
            continue
        if table is not None:
            if line == "*END*":
                table = None
                out.append(line)
            elif not re.fullmatch(r"[-\d.\s]+", line):
                out += [line, table]
            continue
        out.append(line)
    return out


def subordinate_elements(xml, names):
    found = {}
    for m in re.finditer(r'<subordinatestation name="([^"]*)".*?</subordinatestation>', xml,
                         re.S):
        found[m.group(1)] = m.group(0)
    missing = [n for n in names if n not in found]
    if missing:
        sys.exit("not in the offsets file: " + ", ".join(missing))
    return [found[n] for n in names]


def suite_json(block, constituents, units, source):
    """The reference station's constants as the suite's JSON station file: the same
    amplitudes, epochs (local phases of the time meridian) and speeds, in the file's text."""
    comments, name, meridian, datum, body = block
    sign = -1 if meridian.strip().startswith("-") else 1
    hours, minutes = meridian.split()[0].lstrip("+-").split(":")
    time_meridian = sign * (int(hours) * 15 + int(minutes) / 4)
    speeds = dict(constituents)
    records = []
    for line in body:
        parts = line.split()
        if parts[0] == "x":
            continue
        records.append({"name": parts[0], "amplitude": float(parts[1]),
                        "phase": float(parts[2]), "speed": float(speeds[parts[0]])})
    lat = next(c for c in comments if c.startswith("# !latitude:")).split()[-1]
    lon = next(c for c in comments if c.startswith("# !longitude:")).split()[-1]
    return {"name": name, "latitude": float(lat), "longitude": float(lon),
            "timezone": meridian.split()[1].lstrip(":"), "units": units, "nodal": "formulas",
            "z0": float(datum.split()[0]), "phase_reference": "local",
            "time_meridian": time_meridian,
            "source": source, "constituents": records}


def main():
    installed = sys.argv[1] if len(sys.argv) > 1 else sorted(
        glob.glob("/usr/share/xtide/harmonics-*.tcd"))[-1]
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        tmp = os.environ.get("TCD_FIXTURE_WORK", tmp)
        subprocess.run(["restore_tide_db", installed, os.path.join(tmp, "all")], check=True,
                       stdout=subprocess.DEVNULL)
        text = read(os.path.join(tmp, "all.txt"))
        xml = read(os.path.join(tmp, "all.xml"))
        constituents, preamble, stations = parse_harmonics(text)
        missing = [n for n in REFERENCES if n not in stations]
        if missing:
            sys.exit("not in the harmonics file: " + ", ".join(missing))
        head = text.split("\n")
        boilerplate = head[: head.index("# ------------- Begin congen output -------------")]
        congen = constituent_tables(text)
        blocks = [stations[n] for n in REFERENCES]
        blocks.append(in_metres(stations[METRES_FROM], constituents))
        harmonics = "\n".join(boilerplate + congen + preamble +
                              [station_text(b) for b in blocks]) + "\n"
        xml_head = xml[: xml.index("<subordinatestation")]
        offsets = xml_head + "\n\n".join(subordinate_elements(xml, SUBORDINATES)) + \
            "\n\n</document>\n"
        harmonics_path = os.path.join(tmp, "fixture.txt")
        offsets_path = os.path.join(tmp, "fixture.xml")
        with open(harmonics_path, "w", encoding="latin-1") as f:
            f.write(harmonics)
        with open(offsets_path, "w", encoding="latin-1") as f:
            f.write(offsets)
        target = os.path.join(OUT, "stations.tcd")
        if os.path.exists(target):
            os.remove(target)
        subprocess.run(["build_tide_db", target, harmonics_path, offsets_path], check=True)
        source = "xtide-data " + os.path.basename(installed) + " (NOAA, public domain)"
        for block, units, out in ((stations[METRES_FROM], "ft", "san-francisco.json"),
                                  (blocks[-1], "m", "san-francisco-metres.json")):
            with open(os.path.join(OUT, out), "w", encoding="utf-8") as f:
                json.dump(suite_json(block, constituents, units, source), f, indent=1,
                          ensure_ascii=False)
                f.write("\n")


if __name__ == "__main__":
    main()
