"""What editors and introspection see: the suite's version, a signature for every public
function, and the type stub beside the compiled module, naming the same parameters."""

import ast
import inspect
import math
import pathlib
import re


def stub_of(helixor):
    return pathlib.Path(helixor.__file__).with_name("__init__.pyi")


def test_version_is_the_projects(helixor, source_dir):
    cmake = (source_dir / "CMakeLists.txt").read_text()
    version = re.search(r"^project\(\w+ VERSION (\d+\.\d+\.\d+)\b", cmake, re.M).group(1)
    assert helixor.__version__ == version


def test_stub_and_marker_are_beside_the_module(helixor):
    folder = pathlib.Path(helixor.__file__).parent
    assert list(folder.glob("_helixor.*.so")) and (folder / "py.typed").is_file()
    # The stub's annotations are Python that resolves.
    exec(compile(stub_of(helixor).read_text(), "__init__.pyi", "exec"), {})


def test_signatures_match_the_stub(helixor):
    tree = ast.parse(stub_of(helixor).read_text())
    functions = {n.name: n for n in tree.body if isinstance(n, ast.FunctionDef)}
    declared = set(functions) | {n.name for n in tree.body if isinstance(n, ast.ClassDef)} | {
        n.target.id for n in tree.body if isinstance(n, ast.AnnAssign)}
    assert set(helixor.__all__) | {"__version__"} <= declared
    public = {name for name in helixor.__all__ if inspect.isroutine(getattr(helixor, name))}
    assert public == set(functions) and len(public) == 22
    for name, node in functions.items():
        signature = inspect.signature(getattr(helixor, name))
        assert [p.name for p in signature.parameters.values()] == [a.arg for a in node.args.args]
        assert all(p.kind is p.POSITIONAL_OR_KEYWORD for p in signature.parameters.values())
        defaults = [p.default for p in signature.parameters.values() if p.default is not p.empty]
        assert defaults == [ast.literal_eval(d) for d in node.args.defaults], name
        assert getattr(helixor, name).__module__ == "helixor"


def test_signature_names_are_the_keywords_taken(helixor, tmp_path):
    # Every parameter inspect reports is accepted by its name.
    record = {"name": "x", "latitude": 50.0, "longitude": 0.0,
              "constituents": [{"name": "M2", "amplitude": 1.0, "phase": 0.0}]}
    station = helixor.Station(record=record, strict=True, data=None)
    station_file = tmp_path / "station.json"
    station_file.write_text(str(record).replace("'", '"'))
    calls = {
        "julian_day": dict(when="2000/01/01"),
        "analyse": dict(times=[2451545.0 + k / 24 for k in range(400)],
                        # A tide and a ripple: a fit with a residual, its intervals finite.
                        heights=[math.cos(0.5 * k) + 0.01 * (k % 3) for k in range(400)],
                        latitude=45, constituents="M2", nodal="omit", trend=False, infer=False,
                        rayleigh=1.0, name="X", longitude=None, data=None, u=None, v=None,
                        units=None),
        "elements": dict(start="2000/01/01", end="2000/01/02", satellites="omit", nodal="omit"),
        "arguments": dict(start="2000/01/01", end="2000/01/02", latitude=None,
                          satellites="omit", data=None, nodal=None),
        "arguments_at": dict(times=2451545.0, latitude=None, nodal="omit", satellites=None,
                             constituents="M2", data=None),
        "yearly": dict(from_year=2000, to_year=2000, nodal="fixed", latitude=None,
                       constituents="M2", data=None),
        "compare": dict(date="2000/01/01", latitude=45, constituents="M2", data=None),
        "node_factors": dict(when=2451545.0, constituents="M2", threads=1, out=None),
        "node_factors_at_node": dict(N=10.0, constituents="M2", threads=1, out=None),
        "read_station": dict(path=station_file, strict=False, data=None, reference=None,
                             units=None),
        "predict": dict(station=station, times=2460000.5, nodal="formulas", pace="every",
                        datum=None, threads=1),
        "predict_grid": dict(station=station, start="2024/01/01", end="2024/01/02",
                             step_minutes=60, nodal=None, pace="daily", datum=None, threads=1),
        "extremes": dict(station=station, start="2024/01/01", end="2024/01/02", nodal=None,
                         pace="interval", datum=None, ripple=None),
        "datums": dict(station=station, from_year=2024, years=1, nodal="omit", pace=None, datum=None,
                       mean_step_hours=1.0),
    }
    for name, kw in calls.items():
        f = getattr(helixor, name)
        assert list(kw) == list(inspect.signature(f).parameters)
        f(**kw)
