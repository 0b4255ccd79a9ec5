"""Reads the text dump of a TCD harmonics file (Debian's tcd-utils: restore_tide_db FILE OUT
writes OUT.txt): the constituents' speeds, their yearly equilibrium arguments V0 + u (at 0 h
UT of January 1, Greenwich) and node factors f (at the middle of each year), and the
reference stations' harmonic constants (amplitude, modified epoch kappa' on the station's
time meridian). Used by make_fixtures.py and published_method.py; run by hand."""

import os
import subprocess
import tempfile

DEFAULT_TCD = "/usr/share/xtide/harmonics-dwf-20191229-free.tcd"


def dump_text(tcd=DEFAULT_TCD):
    """The dump's text of the TCD file (restore_tide_db, Latin-1)."""
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "dump")
        subprocess.run(["restore_tide_db", tcd, out], check=True, stdout=subprocess.DEVNULL)
        with open(out + ".txt", encoding="latin-1") as f:
            return f.read()


class Harmonics:
    def __init__(self, text):
        lines = text.split("\n")
        self._lines, self._i = lines, 0
        self._comments = []
        n = int(self._data())
        self.names, self.speeds = [], {}
        for _ in range(n):
            name, speed = self._data().split()
            self.names.append(name)
            self.speeds[name] = float(speed)
        self.first_year = int(self._data())
        years = int(self._data())
        self.years = years
        self.args = self._table(years)
        int(self._data())
        self.factors = self._table(years)
        self.stations = []
        while True:
            try:
                s = self._station()
            except IndexError:
                break
            if s is not None:
                self.stations.append(s)

    def _data(self):
        # The next line that is neither a comment nor blank; the comments before it kept.
        self._comments = []
        while self._lines[self._i].startswith("#") or not self._lines[self._i].strip():
            self._comments.append(self._lines[self._i])
            self._i += 1
        line = self._lines[self._i]
        self._i += 1
        return line

    def _table(self, years):
        out = {}
        for name in self.names:
            assert self._data().strip() == name
            values = []
            while len(values) < years:
                values += [float(x) for x in self._data().split()]
            out[name] = values
        assert self._data().strip() == "*END*"
        return out

    def _station(self):
        name = self._data().strip()
        hot = {}
        for c in self._comments:
            body = c[1:].strip()
            if ":" in body and not body.startswith(("BEGIN", "END")):
                k, _, v = body.partition(":")
                hot[k.strip().lstrip("!")] = v.strip()
        meridian, zone = self._data().split()
        datum, units = self._data().split()
        constants = {}
        for cname in self.names:
            parts = self._data().split()
            if parts[0] == "x":
                continue
            assert parts[0] == cname, (parts, cname)
            constants[cname] = (float(parts[1]), float(parts[2]))
        sign = -1 if meridian.startswith("-") else 1
        hh, mm = meridian.lstrip("+-").split(":")
        return {
            "name": name, "hot": hot, "meridian_hours": sign * (int(hh) + int(mm) / 60),
            "timezone": zone.lstrip(":"), "datum": float(datum), "units": units,
            "constants": constants,
        }

    def year_index(self, year):
        return year - self.first_year


def load(tcd=DEFAULT_TCD):
    return Harmonics(dump_text(tcd))
