import collections
import fcntl
import importlib.util
import json
import os
import pathlib
import subprocess
import sys
import sysconfig
import textwrap

import pytest

TESTS = pathlib.Path(__file__).resolve().parent
ROOT = TESTS.parent
EXAMPLES = ROOT / "examples"
WORDS = EXAMPLES / "words.json"

# Set by scripts/sanitize.sh, which runs this suite against modules built with
# AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZED = os.environ.get("CV_SANITIZED") == "1"
SANITIZE_FLAGS = ["-fsanitize=address,undefined", "-fno-sanitize-recover=all", "-fno-omit-frame-pointer", "-g"]

# Test files that cannot run meaningfully against the instrumented build.
NOT_UNDER_SANITIZERS = {
    "test_packaging.py": "builds a plain wheel and installs it into a fresh environment: "
    "nothing of the instrumented build is exercised",
}


def pytest_collection_modifyitems(config, items):
    if not SANITIZED:
        return
    for item in items:
        reason = NOT_UNDER_SANITIZERS.get(item.path.name)
        if reason is not None:
            item.add_marker(pytest.mark.skip(reason="under sanitizers: " + reason))


def child_env(env=None):
    """This process's environment without PAIR_MARGIN, updated with `env`."""
    full_env = {k: v for k, v in os.environ.items() if k != "PAIR_MARGIN"}
    full_env.update(env or {})
    return full_env


def run_python(code, env=None, cwd=None):
    """Runs `code` in a fresh interpreter; returns the completed process."""
    return subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        capture_output=True,
        text=True,
        env=child_env(env),
        cwd=cwd,
        timeout=120,
    )


def copy_build_env():
    """The environment for building a copy of the project (the wheel made
    from the sdist): its temporary folders in CV_BUILD_TMPDIR when the test
    command sets it, inside the compiler cache's base folder, so that the
    copy's compilations reuse the project's own."""
    env = dict(os.environ)
    if "CV_BUILD_TMPDIR" in env:
        env["TMPDIR"] = env["CV_BUILD_TMPDIR"]
    return env


@pytest.fixture(scope="session")
def toolkit_probe(tmp_path_factory):
    """A test-only extension built from tests/toolkit_probe with the binding toolkit;
    instrumented like the modules in a sanitizer run, since the toolkit's
    reference handling is what it exercises. Built once per run: the workers
    of a pytest-xdist run share the folder above their own, and the first to
    take the lock builds."""
    shared = tmp_path_factory.getbasetemp()
    if "PYTEST_XDIST_WORKER" in os.environ:
        shared = shared.parent
    target = shared / ("toolkit_probe" + sysconfig.get_config_var("EXT_SUFFIX"))
    cmd = [
        os.environ.get("CXX", "g++"),
        "-std=c++17",
        "-O1",
        "-Wall",
        "-Wextra",
        "-Werror",
        "-shared",
        "-fPIC",
        "-I" + sysconfig.get_paths()["include"],
        "-I" + str(ROOT / "modules" / "binding_kit"),
        str(TESTS / "toolkit_probe" / "probe.cpp"),
        "-o",
        f"{target}.part",
    ]
    if SANITIZED:
        cmd[1:1] = SANITIZE_FLAGS
    with open(shared / "toolkit_probe.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not target.exists():
            subprocess.run(cmd, check=True)
            os.replace(f"{target}.part", target)
    spec = importlib.util.spec_from_file_location("toolkit_probe", target)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


@pytest.fixture
def workdir(tmp_path, monkeypatch):
    """Runs the test inside an empty working directory (result names are relative)."""
    monkeypatch.chdir(tmp_path)
    return tmp_path


def vernify(*args, cwd, env=None, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120):
    """Runs the command line tool as `python -m c_vernifier` in `cwd`."""
    return subprocess.run(
        [sys.executable, "-m", "c_vernifier", *map(str, args)],
        cwd=cwd,
        env=child_env(env),
        stdout=stdout,
        stderr=stderr,
        text=True,
        timeout=timeout,
    )


def tree(root):
    """Every file below `root` with its bytes."""
    return {str(p.relative_to(root)): p.read_bytes() for p in sorted(root.rglob("*")) if p.is_file()}


def engine_result(tmp_path, mode, name, data, words=WORDS):
    """What the engine writes for `name` when called directly in a private directory."""
    from c_vernifier import cue_rewrite

    reference = tmp_path / "reference"
    reference.mkdir(parents=True, exist_ok=True)
    (reference / name).write_bytes(data)
    previous = os.getcwd()
    os.chdir(reference)
    try:
        engine = cue_rewrite.overwrite_subs if mode == "overwrite" else cue_rewrite.cue_rewrite_py
        result = engine(name, str(words))
        return result, (reference / result).read_bytes()
    finally:
        os.chdir(previous)


def tool_result(mode, name, data, words=WORDS):
    """The name and bytes vernify writes for the file `name` holding `data`
    (UTF-8): the faithful rewrite, or the modify document of its cues, one
    member per cue, a repeated number named "<number>#<n>" from its second cue on."""
    from c_vernifier import Rewriter

    stem, ending = os.path.splitext(name)
    kind = "ass" if ending.lower() in (".ass", ".ssa") else ending.lower()[1:]
    result = Rewriter(str(words)).rewrite_subtitle(data, kind)
    if mode == "overwrite":
        return f"[Vernified] {name}", result.data
    seen = collections.Counter()
    members = []
    for cue in result.cues:
        seen[cue.number] += 1
        member = cue.number if seen[cue.number] == 1 else f"{cue.number}#{seen[cue.number]}"
        members.append(f"  {json.dumps(member, ensure_ascii=False)} : {json.dumps(cue.after, ensure_ascii=False)}")
    document = "{\n" + ",\n".join(members) + "\n}" if members else "{}"
    return f"[Vernified] {stem}.json", document.encode("utf-8")


def write_words(words, path="words.json"):
    """Writes a words file: `words` is a dict, written as JSON with its text
    as it is, or the file's raw text. Returns `path`."""
    text = words if isinstance(words, str) else json.dumps(words, ensure_ascii=False)
    pathlib.Path(path).write_text(text, encoding="utf-8")
    return path


def write_track(path, cues):
    """A SubRip track from (start ms, end ms, text) triples."""

    def stamp(ms):
        return f"{ms // 3600000:02}:{ms // 60000 % 60:02}:{ms // 1000 % 60:02},{ms % 1000:03}"

    path.write_text("\n".join(f"{i}\n{stamp(s)} --> {stamp(e)}\n{t}\n" for i, (s, e, t) in enumerate(cues, 1)))


def read_terminal(controller):
    """Everything shown on a pseudo-terminal until its far side is closed."""
    shown = b""
    while True:
        try:
            chunk = os.read(controller, 4096)
        except OSError:  # the terminal's far side is closed
            break
        if not chunk:
            break
        shown += chunk
    return shown
