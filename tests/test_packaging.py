"""The sdist and wheel build, and the wheel works in a fresh environment."""

import os
import shutil
import subprocess
import sys
import tarfile
import zipfile

import pytest

from conftest import EXAMPLES, ROOT, copy_build_env


@pytest.fixture(scope="module")
def dist(tmp_path_factory):
    out = tmp_path_factory.mktemp("dist")
    subprocess.run(
        [sys.executable, "-m", "build", "--outdir", str(out), str(ROOT)],
        check=True,
        capture_output=True,
        timeout=1800,
        env=copy_build_env(),
    )
    return out


def test_build_gives_an_sdist_and_a_wheel_with_modules_and_stubs(dist):
    sdists = list(dist.glob("c_vernifier-*.tar.gz"))
    wheels = list(dist.glob("c_vernifier-*.whl"))
    assert len(sdists) == 1 and len(wheels) == 1
    names = set(zipfile.ZipFile(wheels[0]).namelist())
    for expected in (
        "c_vernifier/__init__.py",
        "c_vernifier/py.typed",
        "c_vernifier/cue_rewrite.pyi",
        "c_vernifier/cue_align.pyi",
        "c_vernifier/cue_sync.pyi",
        "c_vernifier/_rewriter.pyi",
        "c_vernifier/_uchardet.pyi",
        "c_vernifier/shapes.py",
        "c_vernifier/tracks/__init__.py",
        "c_vernifier/tracks/pair_plot/page.css",
        "c_vernifier/tracks/pair_plot/page.js",
        "c_vernifier/cli/__init__.py",
        "c_vernifier/rewrite/batch.py",
    ):
        assert expected in names
    assert any(n.startswith("c_vernifier/cue_rewrite.cpython-313") for n in names)
    assert any(n.startswith("c_vernifier/cue_align.cpython-313") for n in names)
    assert any(n.startswith("c_vernifier/cue_sync.cpython-313") for n in names)
    assert any(n.startswith("c_vernifier/_rewriter.cpython-313") for n in names)
    assert any(n.startswith("c_vernifier/_uchardet.cpython-313") for n in names)
    # The licence text ships with both, and the metadata names the same licence.
    assert any(n.endswith(".dist-info/licenses/LICENSE") or n.endswith(".dist-info/LICENSE") for n in names)
    assert any(n.endswith("/LICENSE") for n in tarfile.open(sdists[0]).getnames())
    metadata = zipfile.ZipFile(wheels[0]).read(next(n for n in names if n.endswith(".dist-info/METADATA"))).decode()
    assert "Classifier: License :: OSI Approved :: MIT License" in metadata.splitlines()


def test_wheel_installs_into_a_fresh_environment_and_vernify_runs(dist, tmp_path):
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", str(venv)], check=True, timeout=300)
    python = venv / "bin" / "python"
    wheel = next(dist.glob("c_vernifier-*.whl"))
    subprocess.run([str(python), "-m", "pip", "install", "-q", str(wheel)], check=True, timeout=900)

    work = tmp_path / "episodes"
    shutil.copytree(EXAMPLES, work)
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    proc = subprocess.run(
        [str(venv / "bin" / "vernify"), "overwrite", "words.json", "ep01.srt", "ep01.ass"],
        cwd=work,
        capture_output=True,
        text=True,
        env=env,
        timeout=300,
    )
    assert proc.returncode == 0, proc.stdout + proc.stderr
    rewritten = (work / "[Vernified] ep01.srt").read_text(encoding="utf-8")
    assert "Big brother, wake up!" in rewritten
    assert "Dialogue: 0,0:00:01.25,0:00:03.30,Default,Yuki,0,0,0,,Big brother, wake up!" in (
        work / "[Vernified] ep01.ass"
    ).read_text(encoding="utf-8")
