"""cmake --install puts the module where Debian's python3 finds it, with its data."""

import json
import os
import site
import subprocess
import sys

import pytest

PROBE = """
import json, sys, helixor
r = helixor.arguments("2000/01/01", "2000/12/31", latitude=50.0)
print(json.dumps({"file": helixor.__file__, "data": helixor.DATA_DIR,
                  "f": r["f"].tolist(), "v0": r["v0"].tolist()}))
"""


def run_probe(env_path, cwd):
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    if env_path:
        env["PYTHONPATH"] = env_path
    out = subprocess.run([sys.executable, "-c", PROBE], cwd=cwd, env=env, check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)


@pytest.mark.parametrize("prefix, site", [
    ("/usr", "usr/lib/python3/dist-packages"),
    ("/usr/local", f"usr/local/lib/python3.{sys.version_info.minor}/dist-packages"),
    ("/home/someone/.local",
     f"home/someone/.local/lib/python3.{sys.version_info.minor}/site-packages"),
])
def test_installed_module_runs_on_the_installed_data(helixor, build_dir, tmp_path, prefix, site):
    stage = tmp_path / "stage"
    subprocess.run(["cmake", "--install", str(build_dir), "--prefix", prefix],
                   env=dict(os.environ, DESTDIR=str(stage)), check=True, capture_output=True)
    package = stage / site / "helixor"
    modules = list(package.glob("_helixor.*.so"))
    assert len(modules) == 1, sorted(p.relative_to(stage) for p in stage.rglob("*.so"))
    # The type stub and the marker that says the package has one, beside the module.
    assert (package / "__init__.pyi").is_file() and (package / "py.typed").is_file()
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    got = run_probe(str(stage / site), elsewhere)
    assert got["file"] == str(package / "__init__.py")
    assert got["data"] == str(stage / prefix.lstrip("/") / "share/helixor/data")
    here = helixor.arguments("2000/01/01", "2000/12/31", latitude=50.0)
    assert got["f"] == here["f"].tolist() and got["v0"] == here["v0"].tolist()


def test_install_folders_are_on_debians_python_path():
    if sys.executable != "/usr/bin/python3":
        pytest.skip("not Debian's python3")
    minor = sys.version_info.minor
    assert "/usr/lib/python3/dist-packages" in sys.path
    assert f"/usr/local/lib/python3.{minor}/dist-packages" in sys.path
    # The prefix ~/.local gives the user's site folder.
    assert os.path.relpath(site.getusersitepackages(), site.getuserbase()) == \
        f"lib/python3.{minor}/site-packages"
