"""Dates and instants as the module reads them: every accepted form, and refusals."""

import datetime as dt
import json
import random
import subprocess

import numpy as np
import pytest

UTC = dt.timezone.utc


@pytest.mark.parametrize(
    "value, jd",
    [
        ("2000/01/01", 2451544.5),
        ("2000-01-01", 2451544.5),
        ("2000/02/29", 2451603.5),
        ("2000/1/1", 2451544.5),  # a date text as the batch commands' dates take it
        (dt.date(2000, 1, 1), 2451544.5),
        (dt.datetime(2000, 1, 1, 12), 2451545.0),
        (dt.datetime(2000, 1, 1, 12, tzinfo=UTC), 2451545.0),
        (dt.datetime(2000, 1, 1, 14, tzinfo=dt.timezone(dt.timedelta(hours=2))), 2451545.0),
        (dt.datetime(2000, 1, 1, 6, 0, 0, 0), 2451544.75),
        (np.datetime64("2000-01-01T12:00"), 2451545.0),
        (np.datetime64("2000-01-01"), 2451544.5),
        (2451545.25, 2451545.25),
        (2451545, 2451545.0),
        (np.float32(2451545.0), 2451545.0),
        # Text follows the Julian calendar before 1582 October 15: its October 4 is the day
        # before the Gregorian October 15; Python's dates are Gregorian all the way back.
        ("1582/10/04", 2299159.5),
        ("1582/10/15", 2299160.5),
        (dt.date(1582, 10, 4), 2299149.5),
        ("0001/01/01", 1721423.5),
        ("1900/02/29", None),  # no such Gregorian day
        ("1500/02/29", dt.date(1500, 3, 10).toordinal() + 1721424.5),  # a Julian leap day
    ],
)
def test_one_value(helixor, value, jd):
    if jd is None:
        with pytest.raises(ValueError, match="does not exist"):
            helixor.julian_day(value)
    else:
        got = helixor.julian_day(value)
        assert got.shape == () and got.dtype == np.float64
        assert float(got) == jd


def test_python_dates_agree_with_their_ordinals(helixor):
    # Day 1 of Python's proleptic Gregorian count is 0001-01-01, Julian day 1721425.5 at 0 h.
    rng = random.Random(11)
    days = [dt.date.fromordinal(rng.randint(1, 3_652_059)) for _ in range(2000)]
    got = helixor.julian_day(days)
    assert got.tolist() == [d.toordinal() + 1721424.5 for d in days]
    texts = [d.strftime("%Y/%m/%d") for d in days if d.year >= 1583]
    assert helixor.julian_day(texts).tolist() == helixor.julian_day(
        [d for d in days if d.year >= 1583]).tolist()


@pytest.mark.parametrize(
    "unit", ["Y", "M", "W", "D", "h", "m", "s", "ms", "us", "ns", "10s", "25m"])
def test_datetime64_units(helixor, unit):
    values = np.array(["1969-12-31T18:00", "1970-01-01", "2000-01-01T12:00", "1850-03-07T06:30"],
                      dtype="datetime64[m]").astype(f"datetime64[{unit}]")
    # Reference: the values as seconds before or after 1970-01-01 (JD 2440587.5).
    seconds = values.astype("datetime64[s]").astype(np.int64)
    got = helixor.julian_day(values)
    np.testing.assert_allclose(got, 2440587.5 + seconds / 86400, rtol=0, atol=1e-9)
    whole = values.astype("datetime64[D]").astype(np.int64) + 2440587.5
    assert (np.floor(got - 0.5) + 0.5 == whole).all()


def test_shapes_and_dtypes_are_kept_or_widened(helixor):
    grid = np.arange(2451545, 2451557, dtype=np.int32).reshape(3, 4)
    got = helixor.julian_day(grid)
    assert got.shape == (3, 4) and got.dtype == np.float64
    assert (got == grid).all()
    strided = np.linspace(2451545.0, 2451600.0, 20)[::3]
    assert (helixor.julian_day(strided) == strided).all()
    assert helixor.julian_day(np.array(["2000/01/01", "2000-01-02"], dtype="S")).tolist() == [
        2451544.5, 2451545.5]
    assert helixor.julian_day([]).shape == (0,)
    swapped = np.array([2451545.25, 2451546.5], dtype=">f8")
    assert helixor.julian_day(swapped).tolist() == [2451545.25, 2451546.5]
    days = np.array(["2000-01-01T12", "1969-12-31T06"], dtype=">M8[h]")
    assert helixor.julian_day(days).tolist() == [2451545.0, 2440586.75]


@pytest.mark.parametrize(
    "bad",
    [
        None,
        float("nan"),
        float("inf"),
        True,
        np.bool_(False),
        "",
        "2000/1/1/1",
        "2000/01-01",
        "2000.01.01",
        " 2000/01/01",
        "2001/02/29",
        "2000/13/01",
        "2000/00/10",
        "2000/04/31",
        "99999/01/01",
        "10000/01/01",
        "0000/12/31",
        10**400,
        1 + 2j,
        object(),
        {"jd": 2451545.0},
        [1.0, [2.0]],
        [2451545.0, None],
        [2451545.0, float("nan")],
        np.array([2451545.0, np.inf]),
        np.array([1 + 1j]),
        np.array([True]),
        np.datetime64("NaT"),
        np.array(["2000-01-01", "NaT"], dtype="datetime64[D]"),
        np.zeros(3, dtype=[("a", "f8")]),
    ],
)
def test_refused(helixor, bad):
    with pytest.raises(ValueError):
        helixor.julian_day(bad)


# The batch commands take the years 1 to 9999: 0001/01/01 (Julian calendar) is JD 1721423.5
# at 0 h, and 9999/12/31 (Gregorian) ends at JD 5373484.5.
@pytest.mark.parametrize(
    "when, ok",
    [
        (1721423.5, True),
        (5373484.5, True),
        (1721423.49, False),
        (5373484.51, False),
        (0.5, False),
        (-1e9, False),
        (np.datetime64("0001-01-01"), True),  # Gregorian: JD 1721425.5
        (np.datetime64("0000-12-30"), True),  # JD 1721423.5: 0001/01/01 of the Julian calendar
        (np.datetime64("0000-12-29"), False),
        (np.datetime64("10000-01-01T06"), False),
        (np.array([2451545.0, 1e7]), False),
        (np.array(["2000-01-01", "-0001-01-01"], dtype="datetime64[D]"), False),
        ([2451545.0, 0.0], False),
    ],
)
def test_instants_lie_in_the_years_1_to_9999(helixor, when, ok):
    if ok:
        helixor.julian_day(when)
        helixor.node_factors(when, "M2")
    else:
        for call in (helixor.julian_day, lambda w: helixor.node_factors(w, "M2")):
            with pytest.raises(ValueError, match="years 1 to 9999"):
                call(when)


@pytest.mark.parametrize(
    "start, end, ok",
    [
        ("0001/01/01", "0001/01/01", True),
        (1721423.5, 1721423.5, True),
        (5373483.5, 5373483.5, True),  # 9999/12/31
        (0.5, 1.5, False),
        (5373484.5, 5373484.5, False),  # 10000/01/01
        (1721422.5, 1721423.5, False),
        # The end read in the start's Gregorian calendar: JD 1721424.5 is its 0000/12/31.
        (np.datetime64("0001-01-01"), 1721424.5, False),
    ],
)
def test_dates_lie_in_the_years_1_to_9999(helixor, build_dir, start, end, ok):
    if not ok:
        with pytest.raises(ValueError, match="years 1 to 9999"):
            helixor.elements(start, end)
        return
    got = helixor.elements(start, end)
    # The same case as the batch command's, which takes the dates as text.
    done = subprocess.run([str(build_dir / "helixor"), "elements", "--from", got["start"]["date"],
                           "--to", got["end"]["date"], "--format", "json"],
                          capture_output=True, text=True, check=True)
    want = json.loads(done.stdout)
    assert want["start"] == got["start"] and want["end"] == got["end"]
    assert want["elements"]["N"] == got["elements"]["N"]


@pytest.mark.parametrize(
    "when",
    [
        ["2000/01/01", 2451545.5],
        [2451545.5, "2000/01/01"],
        (dt.date(2000, 1, 1), 2451545.5),
        [np.datetime64("2000-01-01"), 2451545],
        np.array(["2000/01/01", 2451545.5], dtype=object),
        [[2451545.5], ["2000/01/01"]],
    ],
)
def test_a_sequence_mixing_dates_and_julian_days_is_refused(helixor, when):
    with pytest.raises(ValueError, match="dates or Julian days, not both"):
        helixor.julian_day(when)


@pytest.mark.parametrize(
    "when", [[2451545.5, True], [True], (False, 2451545), [np.bool_(True)],
             np.array([2451545.5, True], dtype=object), ["2000/01/01", True]])
def test_truth_values_are_no_dates_in_a_sequence_either(helixor, when):
    with pytest.raises(ValueError, match="True|False"):
        helixor.julian_day(when)
    with pytest.raises(ValueError):
        helixor.node_factors(when)


def test_sequences_of_one_kind_are_read_item_by_item(helixor):
    dates = [dt.date(2000, 1, 1), "2000/01/02", np.datetime64("2000-01-03"), b"2000/01/04",
             dt.datetime(2000, 1, 5, 12)]
    assert helixor.julian_day(dates).tolist() == [2451544.5, 2451545.5, 2451546.5, 2451547.5,
                                                  2451549.0]
    numbers = [2451545, 2451545.25, np.float32(2451545.0), np.int64(2451546)]
    assert helixor.julian_day(numbers).tolist() == [2451545.0, 2451545.25, 2451545.0, 2451546.0]
    assert helixor.julian_day(((2451545.5, 2451546.5),)).shape == (1, 2)


# Instants given as text are read as the batch commands read them: ISO 8601 with a fraction
# of a second, Z or an offset (without one, UTC, as a naive datetime), in the same calendar.
@pytest.mark.parametrize(
    "text, same_as",
    [
        ("2027-01-01T00:00:00.000Z", dt.datetime(2027, 1, 1, tzinfo=UTC)),
        ("2024-03-09T12:00:00Z", dt.datetime(2024, 3, 9, 12, tzinfo=UTC)),
        ("2024-03-09T13:00:00.250+01:00", dt.datetime(2024, 3, 9, 12, 0, 0, 250000, tzinfo=UTC)),
        ("2024-03-09T07:00-0500", dt.datetime(2024, 3, 9, 12, tzinfo=UTC)),
        ("2024-03-09 12:00:00.5", dt.datetime(2024, 3, 9, 12, 0, 0, 500000)),
        ("2024-03-09T12:00", dt.datetime(2024, 3, 9, 12)),
    ],
)
def test_iso_text_instants(helixor, text, same_as):
    assert float(helixor.julian_day(text)) == float(helixor.julian_day(same_as))
    assert helixor.julian_day([text, text]).tolist() == [float(helixor.julian_day(same_as))] * 2


def test_iso_text_in_the_civil_calendar_as_the_commands_read_it(helixor, build_dir):
    # Julian before 1582 October 15: 1500-01-01 is the day the Gregorian calendar calls
    # 1500-01-10, as `helixor arguments` reads the same text.
    text = "1500-01-01T06:00:00Z"
    jd = dt.date(1500, 1, 10).toordinal() + 1721424.5 + 0.25
    assert float(helixor.julian_day(text)) == jd
    done = subprocess.run([str(build_dir / "helixor"), "arguments", "--nodal", "omit",
                           "--constituents", "M2", "--at", text], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert float(done.stdout.splitlines()[1].split(",")[1]) == jd
    for bad, why in [("1582-10-10", "does not exist in the civil calendar"),
                     ("1582/10/05", "does not exist in the civil calendar"),
                     ("0000-01-01T00:00Z", "outside the years 1 to 9999"),
                     ("0001-01-01T00:00+01:00", "outside the years 1 to 9999"),
                     ("2024-03-09T24:00Z", "not a time of the day"),
                     ("2024-03-09T12:00:00.Z", "not a date or a time")]:
        with pytest.raises(ValueError, match=why):
            helixor.julian_day(bad)


@pytest.mark.parametrize("unit,per_day", [("s", 86400), ("ms", 86_400_000), ("us", 86_400_000_000),
                                          ("m", 1440), ("h", 24), ("10ms", 8_640_000)])
def test_datetime64_arrays_are_their_whole_days_and_rest(helixor, unit, per_day):
    # Julian days of datetime64 counts as whole days from 1970 and the rest of a day over the
    # unit's length, computed here with Python's integers: on a grid, going forward unevenly,
    # jumping back and across 1970 (negative counts), every value to the bit.
    rng = np.random.default_rng(3)
    span = 3000 * per_day  # about eight years either side of 1970
    grid = np.arange(-5000, 5000, dtype=np.int64) * (per_day // 24 or 1) + 12345
    forward = np.cumsum(rng.integers(0, per_day, 5000)) - span // 2
    jumps = rng.integers(-span, span, 3000)
    for counts in (grid, forward, jumps, np.concatenate([forward, jumps, grid])):
        values = counts.astype(f"datetime64[{unit}]")
        got = helixor.julian_day(values)
        for c, jd in zip(counts.tolist(), got.tolist()):
            whole, rest = divmod(c, per_day)
            assert jd == (2440587.5 + whole) + rest / per_day, (unit, c)
