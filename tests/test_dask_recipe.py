"""The Dask recipe of docs/batch.md, run as written on a LocalCluster of two processes."""

import logging
import re
import types

import pytest

from c_vernifier import Rewriter
from conftest import ROOT, tree, write_words

distributed = pytest.importorskip("dask.distributed", reason="the dask extra is not installed")
pytest.importorskip("fsspec", reason="the dask extra is not installed")

WORDS = {"sensei": "teacher", "-chan\\b": ""}
FILES = {
    "ep01.srt": "1\n00:00:01,000 --> 00:00:02,000\nOhayo, sensei!\n\n2\n00:00:03,000 --> 00:00:04,000\nYuki-chan?\n",
    "ep02.srt": "1\r\n00:00:01,000 --> 00:00:02,000\r\nNothing to change.\r\n",
    "ep03.vtt": "WEBVTT\n\n00:01.000 --> 00:02.000\n<i>Sensei</i> is late.\n",
    "ep04.ass": (
        "[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\i1}Sensei{\\i0}, Mio-chan!\n"
    ),
}
LEGACY = "ep05.srt"  # cp1252: the recipe reports it and writes nothing for it


def recipe():
    """The recipe's code block, as a module of its own (pickled by value for the workers)."""
    text = (ROOT / "docs" / "batch.md").read_text(encoding="utf-8")
    code = next(block for block in re.findall(r"```python\n(.*?)```", text, re.S) if "def rewrite_files" in block)
    module = types.ModuleType("batch_recipe")
    exec(compile(code, "docs/batch.md", "exec"), module.__dict__)
    return module


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0", silence_logs=logging.ERROR
    )
    with cluster, distributed.Client(cluster) as connected:
        yield connected


@pytest.fixture
def episodes(tmp_path):
    folder = tmp_path / "in"
    folder.mkdir()
    for name, text in FILES.items():
        (folder / name).write_bytes(text.encode("utf-8"))
    (folder / LEGACY).write_bytes("1\n00:00:01,000 --> 00:00:02,000\nCafé, sensei\n".encode("cp1252"))
    write_words(WORDS, tmp_path / "words.json")
    return tmp_path


def test_the_recipe_rewrites_files_on_worker_processes(client, episodes):
    rewrite_files = recipe().rewrite_files
    inputs = tree(episodes / "in")
    sources = [str(episodes / "in" / name) for name in FILES]
    sources.append((episodes / "in" / LEGACY).as_uri())  # a URL goes through fsspec as well
    outcomes = dict(rewrite_files(client, str(episodes / "words.json"), sources, str(episodes / "out")))

    here = Rewriter(str(episodes / "words.json"))
    expected = {}
    for name, text in FILES.items():
        result = here.rewrite_subtitle(text.encode("utf-8"), name.rsplit(".", 1)[1])
        expected[name] = result.data
        assert outcomes[str(episodes / "in" / name)] == sum(cue.before != cue.after for cue in result.cues)
    assert tree(episodes / "out") == expected
    assert outcomes[sources[-1]].startswith(f"failed: {sources[-1]} is not valid UTF-8: line 3")
    assert tree(episodes / "in") == inputs


def test_the_recipe_never_writes_over_its_inputs(client, episodes):
    sources = [str(episodes / "in" / name) for name in FILES]
    before = tree(episodes)
    with pytest.raises(ValueError, match="would replace their inputs"):
        recipe().rewrite_files(client, str(episodes / "words.json"), sources, str(episodes / "in"))
    assert tree(episodes) == before
