"""The type stubs match the built modules, and the examples type-check strictly."""

import subprocess
import sys

import pytest

from conftest import EXAMPLES


def run_tool(args, cwd):
    return subprocess.run([sys.executable, "-m", *args], capture_output=True, text=True, cwd=cwd, timeout=600)


def test_stubs_match_the_native_modules(tmp_path):
    proc = run_tool(
        [
            "mypy.stubtest",
            "c_vernifier.cue_rewrite",
            "c_vernifier.cue_align",
            "c_vernifier.cue_sync",
            "c_vernifier._rewriter",
            "c_vernifier.shapes",
        ],
        cwd=tmp_path,
    )
    assert proc.returncode == 0, proc.stdout + proc.stderr


def test_examples_type_check_strictly(tmp_path):
    sources = sorted(str(p) for p in EXAMPLES.glob("*.py"))
    assert sources
    proc = run_tool(["mypy", "--strict", "--no-incremental", *sources], cwd=tmp_path)
    assert proc.returncode == 0, proc.stdout + proc.stderr


@pytest.mark.parametrize(
    "source,message",
    [
        (
            "from c_vernifier import cue_rewrite\ncue_rewrite.overwrite_subs(b'ep01.srt', 'words.json')\n",
            'Argument 1 to "overwrite_subs" has incompatible type "bytes"',
        ),
        ("from c_vernifier import cue_align\ncue_align.find_intersections([{'start': 0}], [])\n", "Missing keys"),
        (
            "from c_vernifier import cue_align\nx: int = cue_align.PyIntervalSearch([]).find_overlapping_intervals(0, 1)\n",
            "Incompatible types in assignment",
        ),
        (
            "from c_vernifier import Rewriter\nRewriter.from_mapping({'a': ['b']})\n",
            "Dict entry 0 has incompatible type",
        ),
        (
            "from c_vernifier import Rewriter\nx: str = Rewriter('words.json').rewrite_many(['a'])\n",
            "Incompatible types in assignment",
        ),
        (
            "from c_vernifier import WordsError\ntry:\n    pass\nexcept WordsError as e:\n    x: int = e.key\n",
            "Incompatible types in assignment",
        ),
    ],
)
def test_stubs_catch_misuse(tmp_path, source, message):
    (tmp_path / "misuse.py").write_text(source)
    proc = run_tool(["mypy", "--strict", "--no-incremental", "misuse.py"], cwd=tmp_path)
    assert proc.returncode == 1 and message in proc.stdout, proc.stdout
