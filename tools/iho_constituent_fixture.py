#!/usr/bin/env python3
"""Writes the IHO standard list of tidal constituents as a small fixture for the core tests.

Usage: tools/iho_constituent_fixture.py LIST.md OUTPUT
  e.g. tools/iho_constituent_fixture.py /work/shared/data/iho_twcwg_constituents.md \
           tests/core/fixtures/iho_constituents.txt

LIST.md is the Markdown transcription of the IHO TWCWG Standard List of Tidal Constituents
(8 May 2017; transcription by the neaps project, MIT licence, Copyright (c) 2019 Kevin
Miller). One output line per row of its tables, in the list's order:

    NAME SPEED DECIMALS T S H P N P1 Q NODAL

NAME the row's name without its Greek spelling in brackets, SPEED in degrees per mean
solar hour as printed (the list's blank inside the digits removed), DECIMALS the number of
printed decimals, T..P1 the six multipliers of tau, s, h, p, N' and p1 and Q the phase in
quarter turns, all from the alphabetical extended Doodson number (Z = 0, A = 1, B = 2, ...,
Y = -1, X = -2, ...; the numerical form, where the row has one, must agree), NODAL the
row's nodal-correction code.
"""
import re
import sys


def letter_value(c, first):
    if c == "Z":
        return 0
    if first:  # the species letter: A = 1, B = 2, ...
        return ord(c) - ord("A") + 1
    return ord(c) - ord("A") + 1 if c <= "M" else ord(c) - ord("Z")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 64
    rows = []
    for line in open(argv[1], encoding="utf-8"):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 5 or not re.match(r"^[0-9]", cells[1]):
            continue
        name = cells[0].split(" (")[0].replace("\\*", "*")
        speed = cells[1].replace(" ", "")
        decimals = len(speed.split(".")[1])
        letters = cells[3].replace(" ", "")
        if len(letters) != 7:
            raise SystemExit(f"{name}: alphabetical Doodson number {cells[3]!r}")
        k = [letter_value(c, i == 0) for i, c in enumerate(letters)]
        numeric = cells[2].replace(" ", "")
        if numeric not in ("—", "-", ""):
            digits = [int(numeric[0])] + [int(d) - 5 for d in numeric[1:]]
            if digits != k:
                raise SystemExit(f"{name}: {cells[2]} disagrees with {cells[3]}")
        rows.append(f"{name} {speed} {decimals} {' '.join(str(v) for v in k)} {cells[4]}")
    with open(argv[2], "w", encoding="utf-8") as out:
        out.write("# IHO TWCWG Standard List of Tidal Constituents (8 May 2017), written by\n")
        out.write("# tools/iho_constituent_fixture.py: NAME SPEED DECIMALS T S H P N P1 Q NODAL\n")
        out.write("\n".join(rows) + "\n")
    print(f"{len(rows)} rows written to {argv[2]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
