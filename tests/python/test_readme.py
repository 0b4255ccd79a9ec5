"""The README's Python example: the file examples/python_example.py as the README shows it,
run with and without matplotlib."""

import os
import re
import subprocess
import sys

import pytest


def readme_example(source_dir):
    lines = (source_dir / "README.md").read_text().splitlines()
    start = next(k for k, line in enumerate(lines) if line.startswith("An example, shipped as"))
    k = next(k for k in range(start, len(lines)) if lines[k].startswith("    "))
    block = []
    while k < len(lines) and (lines[k].startswith("    ") or not lines[k].strip()):
        block.append(lines[k][4:])
        k += 1
    return "\n".join(block).rstrip("\n") + "\n"


def test_readme_shows_the_example_file(source_dir):
    assert readme_example(source_dir) == (source_dir / "examples" / "python_example.py").read_text()
    assert "examples/python_example.py" in (source_dir / "README.md").read_text()


@pytest.mark.parametrize("matplotlib", ["as installed", "absent"])
def test_example_runs(helixor, python_path, source_dir, tmp_path, matplotlib):
    code = (source_dir / "examples" / "python_example.py").read_text()
    assert "import helixor" in code
    if matplotlib == "absent":
        code = "import sys\nsys.modules['matplotlib'] = None\n" + code
    env = dict(os.environ, PYTHONPATH=python_path)
    out = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, env=env, check=True,
                         capture_output=True, text=True).stdout
    rows = re.findall(r"^(\w+) +V0\+u = +(-?[\d.]+) deg   f = ([\d.]+)$", out, re.M)
    year = helixor.arguments("2025/01/01", "2025/12/31", latitude=53.5)
    names = list(year["name"])
    assert [r[0] for r in rows] == [n for n in names if n in ("M2", "S2", "K1", "O1")]
    assert len(rows) == 4
    for name, v0u, f in rows:
        k = names.index(name)
        assert v0u == f"{year['v0_plus_u'][k]:.3f}" and f == f"{year['f'][k]:.4f}"
    low, high, days = map(float, re.search(
        r"^M2: f from ([\d.]+) to ([\d.]+) over (\d+) days$", out, re.M).groups())
    # Over a whole nodal cycle M2's factor runs through its whole range, about 0.963-1.038.
    assert days == 6797 and 0.96 < low < 0.965 and 1.035 < high < 1.04
    if "no plot" in out:
        assert matplotlib == "absent" or "matplotlib is not installed" in out
    else:
        assert (tmp_path / "m2-nodal-cycle.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


def test_readme_function_table_gives_each_functions_signature(helixor, source_dir):
    """The README's table of the module's functions: one row per public function of the type
    stub, each written with the parameters and defaults introspection gives."""
    import ast
    import inspect
    import pathlib

    text = (source_dir / "README.md").read_text()
    rows = re.findall(r"^\| `helixor\.(\w+)(\(.*?\))` \|", text, re.M)
    stub = ast.parse(pathlib.Path(helixor.__file__).with_name("__init__.pyi").read_text())
    functions = [n.name for n in stub.body if isinstance(n, ast.FunctionDef)]
    assert sorted(name for name, _ in rows) == sorted(functions)
    for name, parameters in rows:
        assert parameters == str(inspect.signature(getattr(helixor, name))), name
