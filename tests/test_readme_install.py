"""The README's install commands are complete and run as written.

Running them builds the package once more (about a minute), so that test runs
only in the full test command, which sets CV_README_INSTALL=1."""

import os
import re
import shlex
import shutil
import subprocess
import sys

import pytest

from conftest import EXAMPLES, ROOT

README = ROOT / "README.md"
RUN_INSTALL = os.environ.get("CV_README_INSTALL") == "1"
needs_install_run = pytest.mark.skipif(not RUN_INSTALL, reason="the full test command runs it (CV_README_INSTALL=1)")


def install_blocks():
    """The shell blocks of the README's Install section, each as its lines."""
    section = README.read_text(encoding="utf-8").split("\n## Install\n", 1)[1].split("\n## ", 1)[0]
    return [block.strip().splitlines() for block in re.findall(r"```sh\n(.*?)```", section, flags=re.S)]


def debian_packages_the_build_needs():
    script = (ROOT / "scripts" / "common.sh").read_text(encoding="utf-8")
    return re.search(r"^DEBIAN_PACKAGES=\((.*)\)$", script, flags=re.M).group(1).split()


def missing_packages(packages):
    status = subprocess.run(
        ["dpkg-query", "-W", "-f=${Package} ${Status}\n", *packages], capture_output=True, text=True
    ).stdout
    installed = {line.split()[0] for line in status.splitlines() if line.endswith("install ok installed")}
    return [p for p in packages if p not in installed]


def test_install_block_installs_what_the_build_needs_after_an_update():
    commands = install_blocks()[0]
    assert commands[0] == "apt-get update"
    install = shlex.split(commands[1])
    assert install[:3] == ["apt-get", "install", "-y"]
    assert sorted(install[3:]) == sorted(debian_packages_the_build_needs())
    assert all(not c.startswith("apt-get") for c in commands[2:])


def project_copy(destination):
    """What a fresh clone holds (with the work tree's changes): no venvs, no builds."""
    listed = subprocess.run(
        ["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=ROOT, capture_output=True
    )
    if listed.returncode != 0:
        ignore = shutil.ignore_patterns(".git", ".venv*", "build", "_example_run", "__pycache__")
        return shutil.copytree(ROOT, destination, ignore=ignore, symlinks=True)
    for name in os.fsdecode(listed.stdout).split("\0"):
        source = ROOT / name
        if name and source.is_file():
            (destination / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source, destination / name)
    return destination


def python313_on_path(folder):
    """A folder holding `python3.13`: the interpreter this venv was made with."""
    folder.mkdir()
    (folder / "python3.13").symlink_to(os.path.realpath(sys._base_executable))
    return folder


def run_shell(command, cwd, env):
    return subprocess.run(["bash", "-euc", command], cwd=cwd, env=env, capture_output=True, text=True, timeout=1800)


@needs_install_run
def test_install_commands_run_as_written_in_a_fresh_copy(tmp_path):
    project = project_copy(tmp_path / "project")
    env = {k: v for k, v in os.environ.items() if k not in ("VIRTUAL_ENV", "PYTHONPATH", "PYTHONHOME")}
    env["PATH"] = f"{python313_on_path(tmp_path / 'bin')}{os.pathsep}{env['PATH']}"
    apt_update, apt_install, *rest = install_blocks()[0]
    missing = missing_packages(shlex.split(apt_install)[3:])
    if missing:
        assert os.geteuid() == 0, f"missing Debian packages {missing}: run as root to install them"
        apt = [apt_update, apt_install]
    else:
        # All there: ask apt to resolve the names without changing the system.
        apt = [apt_install.replace("apt-get install", "apt-get install -s", 1)]
    for command in [*apt, *rest]:
        proc = run_shell(command, project, env)
        assert proc.returncode == 0, f"$ {command}\n{proc.stdout}{proc.stderr}"

    work = shutil.copytree(EXAMPLES, tmp_path / "examples")
    proc = run_shell(
        f"{project}/.venv/bin/vernify overwrite words.json ep01.srt 'downloads/Episode 1 [abc123].en.vtt'", work, env
    )
    assert proc.returncode == 0, proc.stdout + proc.stderr
    assert "Big brother, wake up!" in (work / "[Vernified] ep01.srt").read_text(encoding="utf-8")


@needs_install_run
def test_pyenv_line_makes_a_313_environment(tmp_path):
    if shutil.which("pyenv") is None or subprocess.run(["pyenv", "prefix", "3.13"], capture_output=True).returncode:
        pytest.skip("pyenv with a CPython 3.13 is not installed here")
    (command,) = install_blocks()[1]
    proc = run_shell(command, tmp_path, dict(os.environ))
    assert proc.returncode == 0, proc.stderr
    version = subprocess.run([tmp_path / ".venv" / "bin" / "python", "--version"], capture_output=True, text=True)
    assert version.stdout.startswith("Python 3.13.")
