"""Whatever is passed, every function answers with its result or a ValueError (a
DataFileError for data files): never another exception, never a crash of the interpreter."""

import os
import subprocess
import sys

VALUES = """[None, 0, -1, 1e308, float('nan'), float('-inf'), True, 2451545.5, 2451544.5, '', 'x',
 '2000/01/01', '2000-13-01', '9999/12/31', '0001/01/01', b'2000/01/01', dt.date(1, 1, 1),
 dt.date(9999, 12, 31), dt.datetime(2000, 1, 1),
 dt.datetime(9999, 12, 31, 23, 59, tzinfo=dt.timezone(dt.timedelta(hours=-12))),
 np.datetime64('NaT'), np.datetime64(-2**62, 'D'), np.datetime64(2**62, 's'), np.array([]),
 np.zeros((2, 0, 2)), np.ones((3, 1)), np.array(['a', 'b']), np.array([1 + 1j]),
 np.array([object()]), [1, 'a'], {1: 2}, object(), np.uint64(2**64 - 1), 10**30,
 pathlib.Path('/nonexistent'), '/dev/null', '/', 'omit', 'fixed-factors', 'latitude-factors',
 'M2', ',', ['M2', 3], 90, -0.0, 50.0, np.array(2451545.0), np.float32('nan'),
 np.array([2**62], dtype='datetime64[W]'), np.array([1], dtype='datetime64[as]'),
 np.array([-2**63 + 1], dtype='datetime64[ps]'), 3, 300, lambda: 0, type, Ellipsis]"""

PROBE = """
import datetime as dt, pathlib, random, warnings, numpy as np, helixor
warnings.simplefilter("ignore")
values = %s
calls = [(helixor.julian_day, 1), (helixor.node_factors, 3), (helixor.node_factors_at_node, 3),
         (helixor.elements, 3), (helixor.arguments, 5)]
rng = random.Random(%d)
seen = set()
for trial in range(3000):
    f, most = rng.choice(calls)
    least = 2 if f in (helixor.elements, helixor.arguments) else 1
    args = [rng.choice(values) for _ in range(rng.randint(least, most))]
    try:
        f(*args)
        seen.add("result")
    except (ValueError, helixor.DataFileError) as e:
        seen.add(type(e).__name__)
print(sorted(seen))
"""


def test_random_arguments(helixor, python_path):
    env = dict(os.environ, PYTHONPATH=python_path)
    for seed in (1, 2):
        done = subprocess.run([sys.executable, "-c", PROBE % (VALUES, seed)], env=env,
                              capture_output=True, text=True, timeout=600)
        assert done.returncode == 0, done.stderr[-3000:]
        assert "result" in done.stdout and "ValueError" in done.stdout
