"""The peer's year-long hourly predictions (tests/fixtures/peer/year/) analysed back to the
open tide database's constants by `helixor analyse --nodal formulas`, written as
tests/fixtures/peer/analysis.md. Run by hand from the source tree after a build:

    /usr/bin/python3 tools/peer_fixtures/analyse_year.py [BUILD_DIR]

Each record is fitted with the database's own constituents (those the suite knows; the
names it lacks are the ones the command refuses, dropped and listed), and every constituent
of at least 1 cm is compared with the database. The peer's programs are not run here."""

import datetime
import json
import os
import subprocess
import sys
import tempfile

FIXTURES = "tests/fixtures/peer"
# The peer's documented departures from the suite's formulas (README.md of the fixtures):
# the largest difference of f and of u (degrees) over 2015-2034.
PEER_DIFFERENCES = {
    "M2": (4.0e-4, 0.04), "N2": (4.0e-4, 0.06), "K2": (9.6e-4, 0.10), "K1": (1.8e-4, 0.02),
    "O1": (1.0e-2, 0.10), "Q1": (1.0e-2, 0.10), "M4": (8.3e-4, 0.08), "MS4": (4.0e-4, 0.04),
    "MM": (7.4e-2, 0.01), "MF": (8.5e-2, 0.15), "S2": (0, 0.0005), "P1": (0, 0.0005),
    "SA": (0, 0.0005),
}


def analyse(helixor, csv, record, names):
    dropped = []
    while True:
        r = subprocess.run(
            [helixor, "analyse", "--observations", csv, "--latitude", str(record["latitude"]),
             "--longitude", str(record["longitude"]), "--nodal", "formulas",
             "--constituents", ",".join(names), "--format", "json"],
            capture_output=True, text=True)
        if r.returncode == 64 and "the constituent set has no " in r.stderr:
            lacking = r.stderr.split("the constituent set has no ")[1].split("\n")[0].split(", ")
            dropped += lacking
            names = [n for n in names if n not in lacking]
            continue
        if r.returncode != 0:
            sys.exit(r.stderr)
        return json.loads(r.stdout), dropped


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    helixor = os.path.join(build, "helixor")
    out = ["# The peer's year-long predictions analysed back to the database's constants", "",
           "Written by `tools/peer_fixtures/analyse_year.py` (run by hand): each hourly record of",
           "`year/` (2024-01-01 to 2025-01-01, 8785 heights, the peer's default nodal",
           "corrections) fitted by `helixor analyse --nodal formulas` with the database record's",
           "own constituents, compared with the record for every constituent of at least 1 cm.",
           "Differences are fitted minus database: amplitude in mm, phase in degrees. `ci` is the",
           "fit's 95 % white-noise half-width of the amplitude (mm). Constituents marked * are",
           "those whose peer nodal corrections are documented (README.md: the largest f and u",
           "differences from the suite's formulas); the e2e test",
           "(tests/e2e/test_analyse_command.cpp) bounds them by those differences plus the",
           "larger of the fit's white and coloured intervals.", ""]
    summary = []
    with tempfile.TemporaryDirectory() as tmp:
        for name in sorted(os.listdir(os.path.join(FIXTURES, "year"))):
            year = json.load(open(os.path.join(FIXTURES, "year", name)))
            station = json.load(open(os.path.join(FIXTURES, year["station_file"])))
            record = station["station"]
            start = datetime.datetime.fromisoformat(year["start"].replace("Z", "+00:00"))
            csv = os.path.join(tmp, "record.csv")
            with open(csv, "w") as f:
                f.write("time,height\n")
                for k, h in enumerate(year["heights"]):
                    t = start + datetime.timedelta(seconds=k * year["step_seconds"])
                    f.write(t.strftime("%Y-%m-%dT%H:%M:%SZ") + "," + repr(h) + "\n")
            names = [c["name"] for c in record["harmonic_constituents"]]
            fit, dropped = analyse(helixor, csv, record, names)
            # The fit names a constituent as the data files do; the database's names map to
            # them in the record's order (the command keeps the order of the list).
            kept = [c for c in record["harmonic_constituents"] if c["name"] not in dropped]
            out += [f"## {record['name']} ({year['station_id']})", "",
                    f"{len(kept)} constituents fitted; variance explained "
                    f"{fit['statistics']['variance_explained']:.6f}, residual RMS "
                    f"{fit['statistics']['residual_rms'] * 1000:.1f} mm."
                    + (f" Not in the suite's set: {', '.join(dropped)}." if dropped else ""), "",
                    "| constituent | database (m) | fitted (m) | dA (mm) | dg (deg) | ci (mm) |",
                    "|---|---|---|---|---|---|"]
            worst = {"all": (0, 0), "documented": (0, 0)}
            for c, g in zip(kept, fit["constituents"]):
                if c["amplitude"] < 0.01:
                    continue
                dA = (g["amplitude"] - c["amplitude"]) * 1000
                dg = (g["phase"] - c["phase"] + 180) % 360 - 180
                mark = "*" if c["name"].upper() in PEER_DIFFERENCES else ""
                out.append(f"| {c['name']}{mark} ({g['name']}) | {c['amplitude']:.4f} | "
                           f"{g['amplitude']:.4f} | {dA:+.2f} | {dg:+.3f} | "
                           f"{g['amplitude_ci'] * 1000:.2f} |")
                for k in ("all", "documented") if mark else ("all",):
                    worst[k] = (max(worst[k][0], abs(dA)), max(worst[k][1], abs(dg)))
            out.append("")
            summary.append(f"| {record['name']} | {worst['documented'][0]:.2f} | "
                           f"{worst['documented'][1]:.3f} | {worst['all'][0]:.2f} | "
                           f"{worst['all'][1]:.3f} |")
    head = ["## Largest differences (constituents of at least 1 cm)", "",
            "| station | documented: max dA (mm) | max dg (deg) | all: max dA (mm) | max dg (deg) |",
            "|---|---|---|---|---|"] + summary + ["",
            "Outside the documented constituents the largest differences are phases a quarter",
            "or half turn apart (M3 and ML4 by 180 degrees, MP1 and MSK5 by 90 at Anchorage: the",
            "peer's argument of these constituents differs from the suite's by that much) and",
            "amplitudes of constituents whose peer nodal factors are not documented (SO1, OO1,",
            "2ML2S2, MKS2, L2, J1); these are not checked further here. The residual RMS is what",
            "the two conventions leave between them, not noise: the records are the peer's",
            "noiseless predictions.", ""]
    text = "\n".join(out[:12] + [""] + head + out[12:])
    open(os.path.join(FIXTURES, "analysis.md"), "w").write(text)
    print(text)


if __name__ == "__main__":
    main()
