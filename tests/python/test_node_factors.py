"""helixor.node_factors and node_factors_at_node: shapes, selection, the GIL, large arrays."""

import datetime as dt
import os
import pathlib
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

import numpy as np
import pytest

STANDARD = ("M2 S2 N2 K1 M4 O1 M6 MK3 S4 MN4 NU2 S6 MU2 2N2 OO1 LDA2 S1 M1 J1 MM SSA SA MSF MF "
            "RHO1 Q1 T2 R2 2Q1 P1 2SM2 M3 L2 2MK3 K2 M8 MS4").split()


def test_all_constituents_of_one_date(helixor):
    r = helixor.node_factors("2000/01/01")
    assert list(r["name"]) == STANDARD and list(r["number"]) == list(range(1, 38))
    assert r["f"].shape == r["u"].shape == (37,)
    assert float(r["jd"]) == 2451544.5
    # Solar constituents have no nodal modulation; M2's factor stays within 0.96..1.04.
    for name in ("S2", "S4", "S6", "SA", "SSA", "T2", "R2", "P1", "S1"):
        k = STANDARD.index(name)
        assert r["f"][k] == 1 and r["u"][k] == 0
    assert 0.96 < r["f"][0] < 1.04
    # u signed, as every machine output gives it.
    assert ((r["u"] > -180) & (r["u"] <= 180)).all() and (r["u"] < 0).any()


def test_shapes_follow_when(helixor):
    grid = np.full((3, 4), 2451545.0) + np.arange(12).reshape(3, 4)
    r = helixor.node_factors(grid, ["M2", "k1"])
    assert r["f"].shape == (3, 4, 2) and r["jd"].shape == (3, 4)
    flat = helixor.node_factors(grid.ravel(), "M2,K1")
    assert (r["f"].reshape(12, 2) == flat["f"]).all()
    assert (r["u"].reshape(12, 2) == flat["u"]).all()
    assert helixor.node_factors(np.empty(0), "M2")["f"].shape == (0, 1)


def test_selection_is_a_view_of_the_whole_table(helixor):
    when = np.linspace(2400000.5, 2500000.5, 1001)
    every = helixor.node_factors(when)
    some = helixor.node_factors(when, ["MS4", "M2", "M2", "k2"])
    cols = [STANDARD.index(n) for n in ("MS4", "M2", "M2", "K2")]
    assert list(some["number"]) == [37, 1, 1, 35]
    assert (some["f"] == every["f"][:, cols]).all() and (some["u"] == every["u"][:, cols]).all()


def test_dates_and_datetime64_agree(helixor):
    days = [dt.date(1990, 1, 1) + dt.timedelta(days=k) for k in range(0, 3000, 37)]
    a = helixor.node_factors(days, "M2")
    b = helixor.node_factors(np.array(days, dtype="datetime64[D]"), "M2")
    c = helixor.node_factors([d.strftime("%Y-%m-%d") for d in days], "M2")
    assert (a["f"] == b["f"]).all() and (a["f"] == c["f"]).all()


def test_threads_do_not_change_the_values(helixor):
    when = np.linspace(2300000.0, 2600000.0, 50_001)
    one = helixor.node_factors(when, threads=1)
    many = helixor.node_factors(when, threads=7)
    assert (one["f"] == many["f"]).all() and (one["u"] == many["u"]).all()


def test_node_sweep_matches_the_epoch(helixor):
    epoch = helixor.node_factors(2451545.0)
    n = helixor.elements(2451544.5, 2451544.5)
    # The node at JD 2451545.0, from the elements of 0 h and the node's daily motion.
    node = n["elements"]["N"] - 0.0529539222 / 2
    swept = helixor.node_factors_at_node(node)
    np.testing.assert_allclose(swept["f"], epoch["f"], rtol=0, atol=1e-9)
    r = helixor.node_factors_at_node(np.arange(0.0, 360.0, 0.5), "M2,K1,O1")
    assert r["f"].shape == (720, 3) and r["N"].shape == (720,)
    # M2's factor is largest with the node at 180 degrees, K1's and O1's at 0.
    assert r["N"][np.argmax(r["f"][:, 0])] == 180
    assert r["N"][np.argmax(r["f"][:, 1])] == 0 and r["N"][np.argmax(r["f"][:, 2])] == 0


def test_ten_million_times(helixor):
    when = np.linspace(2415020.5, 2488069.5, 10_000_000)
    r = helixor.node_factors(when, "M2")
    assert r["f"].shape == (10_000_000, 1)
    probe = [0, 1234567, 9_999_999]
    single = helixor.node_factors(when[probe], "M2")
    assert (r["f"][probe] == single["f"]).all()


def test_the_gil_is_released_during_the_sweep(helixor):
    when = np.linspace(2415020.5, 2488069.5, 2_000_000)
    done = threading.Event()
    started = threading.Event()

    def work():
        started.set()
        helixor.node_factors(when, "M2", threads=1)
        done.set()

    worker = threading.Thread(target=work)
    t0 = time.perf_counter()
    worker.start()
    started.wait()
    longest, last, ticks = 0.0, time.perf_counter(), 0
    while not done.is_set():
        now = time.perf_counter()
        longest = max(longest, now - last)
        last = now
        ticks += 1
    worker.join()
    took = time.perf_counter() - t0
    # Holding the GIL would stall this loop for the whole call.
    assert took > 0.3, "the sweep was too quick to tell"
    assert longest < took / 3 and ticks > 1000


BAD = [
    (dict(when=None), "None"),
    (dict(when=float("nan")), "finite"),
    (dict(when=np.array([2451545.0, np.nan])), "finite"),
    (dict(when="2000/02/30"), "does not exist"),
    (dict(when=[dt.date(2000, 1, 1), "soon"]), "not a date"),
    (dict(when=np.array([1j])), "complex"),
    (dict(when=np.array([True, False])), "bool"),
    (dict(when={"a": 1}), "not a date"),
    (dict(when=2451545.0, constituents="X9"), "unknown constituent"),
    (dict(when=2451545.0, constituents=""), "unknown constituent"),
    (dict(when=2451545.0, constituents=[]), "no constituent"),
    (dict(when=2451545.0, constituents=[1]), "not a constituent name"),
    (dict(when=2451545.0, constituents=3), "sequence"),
    (dict(when=2451545.0, threads=0), "threads"),
    (dict(when=2451545.0, threads=2.0), "threads"),
    (dict(when=2451545.0, threads=10**30), "threads"),
    (dict(when=2451545.0, out=np.empty(37)), "out: a pair"),
    (dict(when=2451545.0, out=(np.empty(37),)), "out: a pair"),
    (dict(when=2451545.0, out=(np.empty(37), [0.0] * 37)), "not an array"),
    (dict(when=2451545.0, out=(np.empty(37), np.empty(37, np.float32))), "dtype float32"),
    (dict(when=[2451545.0], out=(np.empty(37), np.empty(37))), r"shape \(37,\)"),
    (dict(when=2451545.0, out=(np.empty(74)[::2], np.empty(37))), "C-contiguous"),
    (dict(when=2451545.0, out=(np.frombuffer(bytes(296)), np.empty(37))), "writeable"),
    (dict(when=2451545.0, out=(lambda a: (a, a))(np.empty(37))), "overlap"),
    (dict(when=2451545.0, out=(lambda a: (a[:37], a[37:]))(np.empty(74))), None),
]


@pytest.mark.parametrize("kw, message", BAD)
def test_bad_arguments(helixor, kw, message):
    if message is None:  # the good case among them
        helixor.node_factors(**kw)
        return
    with pytest.raises(ValueError, match=message):
        helixor.node_factors(**kw)


def test_out_arrays_are_written_and_returned(helixor):
    when = np.linspace(2400000.5, 2500000.5, 20_001).reshape(3, 6667)
    fresh = helixor.node_factors(when, "M2,K1,M2")
    f, u = np.full((3, 6667, 3), np.nan), np.full((3, 6667, 3), np.nan)
    for _ in range(2):  # reused as a loop would
        r = helixor.node_factors(when, "M2,K1,M2", out=(f, u), threads=3)
        assert r["f"] is f and r["u"] is u
        assert (f == fresh["f"]).all() and (u == fresh["u"]).all()
    nodes = np.arange(0.0, 360.0, 0.25)
    f2, u2 = np.empty((1440, 37)), np.empty((1440, 37))
    r = helixor.node_factors_at_node(nodes, out=[f2, u2])
    assert r["f"] is f2 and (f2 == helixor.node_factors_at_node(nodes)["f"]).all()
    with pytest.raises(ValueError, match="shape"):
        helixor.node_factors_at_node(nodes, "M2", out=(f2, u2))


# A child Python that the system refuses most threads: its address space capped (thread
# stacks cannot be mapped), or its processes capped (as another user than root, which the
# limit does not bind).
def _capped_address_space():
    import resource
    resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))


UNPRIVILEGED = 65534  # nobody


def _capped_processes():
    import resource
    if os.geteuid() == 0:
        os.setgid(UNPRIVILEGED)
        os.setuid(UNPRIVILEGED)
    resource.setrlimit(resource.RLIMIT_NPROC, (30, 30))


def _searchable_by_all(folder):
    """Whether every folder from the root down to folder lets any user pass (o+x)."""
    folder = pathlib.Path(folder).resolve()
    return all(os.stat(p).st_mode & stat.S_IXOTH for p in [folder, *folder.parents])


def _package_for_everyone(python_path):
    """The package copied into a new folder that any user can read, for a child that runs
    as nobody: the build tree may lie in a folder only its owner can enter (a checkout under
    /root, a private temporary folder). Returns that folder, or None where this machine has
    no place that all can read."""
    for base in dict.fromkeys([tempfile.gettempdir(), "/tmp", "/var/tmp", "/dev/shm"]):
        if not os.path.isdir(base) or not _searchable_by_all(base):
            continue
        where = pathlib.Path(tempfile.mkdtemp(dir=base, prefix="helixor-nobody-"))
        shutil.copytree(pathlib.Path(python_path) / "helixor", where / "helixor", symlinks=False)
        for p in [where, *where.rglob("*")]:
            p.chmod(p.stat().st_mode | stat.S_IROTH | (stat.S_IXOTH if p.is_dir() else 0))
        return where
    return None


@pytest.mark.parametrize("cap", [_capped_address_space, _capped_processes])
def test_refused_threads_give_the_same_values_on_fewer(helixor, python_path, cap):
    if cap is _capped_address_space and "asan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip("AddressSanitizer needs more address space than the limit leaves")
    if cap is not _capped_processes or os.geteuid() != 0:
        _run_with_threads_refused(python_path, cap, cwd=None)
        return
    copy = _package_for_everyone(python_path)
    if copy is None:
        pytest.skip("no folder on this machine that the user nobody can read, to run it as")
    try:  # in the copy's folder too: the test's own may be closed to nobody
        _run_with_threads_refused(str(copy), cap, cwd=copy)
    finally:
        shutil.rmtree(copy, ignore_errors=True)


def _run_with_threads_refused(python_path, cap, cwd):
    code = """
import threading, numpy as np, helixor
made, hold = [], threading.Event()
try:
    for _ in range(256):
        t = threading.Thread(target=hold.wait); t.start(); made.append(t)
except RuntimeError:
    pass
print("threads the system allows:", len(made))
hold.set()
for t in made:
    t.join()
when = np.linspace(2415020.5, 2488069.5, 1_100_000)
many = helixor.node_factors(when, "M2,K1", threads=256)
nodes = np.linspace(0.0, 360.0, 1_100_000)
many_nodes = helixor.node_factors_at_node(nodes, "M2", threads=256)
one = helixor.node_factors(when, "M2,K1", threads=1)
one_nodes = helixor.node_factors_at_node(nodes, "M2", threads=1)
print((many["f"] == one["f"]).all() and (many["u"] == one["u"]).all()
      and (many_nodes["f"] == one_nodes["f"]).all())
"""
    env = dict(os.environ, PYTHONPATH=python_path)
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                          preexec_fn=cap, timeout=300, cwd=cwd)
    assert done.returncode == 0, done.stderr
    allowed, same = done.stdout.splitlines()
    assert int(allowed.split(":")[1]) < 255, "the limit did not refuse threads: " + allowed
    assert same == "True"


def test_ctrl_c_stops_a_long_call_promptly(python_path):
    code = """
import sys, numpy as np, helixor
when = np.linspace(2415020.5, 2488069.5, 10_000_000)
print("started", flush=True)
try:
    helixor.node_factors(when, "M2", threads=1)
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
    out, err = child.communicate(timeout=60)
    took = time.monotonic() - sent
    assert out == "interrupted\n", err
    assert took < 2, f"the call went on for {took:.1f} s after Ctrl-C"


@pytest.mark.parametrize("N", [None, float("inf"), np.array(["a"]), [0, None], np.array([1j])])
def test_bad_node_longitudes(helixor, N):
    with pytest.raises(ValueError, match="N:"):
        helixor.node_factors_at_node(N)


def test_node_longitudes_are_reduced_to_one_turn_within_their_bound(helixor):
    far = helixor.node_factors_at_node([1e9, -1e9, 730.25])
    near = helixor.node_factors_at_node([280.0, 80.0, 10.25])
    assert (far["f"] == near["f"]).all() and (far["u"] == near["u"]).all()
    for N in (1e17, [0.0, -1e300], 1.0000001e9):
        with pytest.raises(ValueError, match="beyond 1e9 degrees"):
            helixor.node_factors_at_node(N)


def test_unknown_name_lists_the_valid_ones(helixor):
    with pytest.raises(ValueError) as caught:
        helixor.node_factors(2451545.0, "Z0")
    assert ",".join(STANDARD) in str(caught.value)


def test_an_array_too_large_for_memory_is_a_memory_error(helixor, python_path, tmp_path):
    if "asan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip("AddressSanitizer needs more address space than the limit leaves")
    # A billion instants in a view of one value: the results would need 7.5 GB per array.
    code = """
import resource, numpy as np, helixor
resource.setrlimit(resource.RLIMIT_AS, (3 << 30, 3 << 30))
huge = np.broadcast_to(2451545.0, (10**9,))
for call in (lambda: helixor.node_factors(huge, "M2"), lambda: helixor.node_factors_at_node(huge)):
    try:
        call()
        print("computed")
    except MemoryError:
        print("MemoryError")
"""
    env = dict(os.environ, PYTHONPATH=python_path)
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["MemoryError", "MemoryError"]


@pytest.mark.parametrize("values", [np.array([0.0, 90.0]), np.array([[10.0, 20.0]]),
                                    np.linspace(0.0, 350.0, 36)])
def test_results_hold_no_array_of_the_caller(helixor, values):
    given = values.copy()
    r = helixor.node_factors_at_node(values, "M2")
    assert r["N"] is not values and not np.shares_memory(r["N"], values)
    r["N"][...] = -1.0
    assert (values == given).all()
    jd = np.full(values.shape, 2451545.0)
    assert not np.shares_memory(helixor.node_factors(jd, "M2")["jd"], jd)
    assert not np.shares_memory(helixor.julian_day(jd), jd)
