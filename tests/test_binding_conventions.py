"""Conventions every binding keeps: a Python error raised while arguments are
converted comes through as it is (never replaced by a later engine error or a
message of the binding's own), and the Rewriter module keeps its objects per
module object, not per process."""

import importlib.util
import textwrap

import pytest

from c_vernifier import Rewriter, _rewriter, cue_align, cue_rewrite, cue_sync
from conftest import run_python

RAISED = LookupError("raised by the caller's object")


class Raises:
    """Raises RAISED from whichever of the protocols a binding calls."""

    def __iter__(self):
        raise RAISED

    def __len__(self):
        raise RAISED

    def __getitem__(self, index):
        raise RAISED

    def __index__(self):
        raise RAISED

    def __int__(self):
        raise RAISED

    def __fspath__(self):
        raise RAISED

    def items(self):
        raise RAISED


class PairRaisingMemoryError:
    def __iter__(self):
        raise MemoryError("out of memory while iterating")


class EncodeRaises(str):
    def encode(self, *args, **kwargs):
        raise RAISED


class HintRaises:
    def __iter__(self):
        return iter(["a"])

    def __length_hint__(self):
        raise RAISED


def texts_raising_midway():
    yield "a"
    raise RAISED


def cue(**fields):
    return {"start": 0, "end": 10, "text": "t", "original": "t", "nl": 1, **fields}


CALLS = {
    "overlap_groups pair": lambda: cue_sync.overlap_groups([Raises()], [(0, 1)]),
    "overlap_groups track": lambda: cue_sync.overlap_groups(Raises(), [(0, 1)]),
    "sync_map pair": lambda: cue_sync.sync_map([(0, 1)], [(0, 1), Raises()]),
    "rewrite_many iteration": lambda: Rewriter.from_mapping({"a": "b"}).rewrite_many(texts_raising_midway()),
    "rewrite_many length hint": lambda: Rewriter.from_mapping({"a": "b"}).rewrite_many(HintRaises()),
    "from_mapping items": lambda: Rewriter.from_mapping(Raises()),
    "Rewriter path": lambda: Rewriter(Raises()),
    "find_intersections text": lambda: cue_align.find_intersections([cue(text=EncodeRaises("t"))], []),
    "find_intersections start": lambda: cue_align.find_intersections([cue(start=Raises())], []),
    "PyIntervalSearch end": lambda: cue_align.PyIntervalSearch([cue(end=Raises())]),
    "lookup nested items": lambda: cue_rewrite.find_key_by_string_wrapper({"a": Raises()}, "x", "y"),
}


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_a_python_error_during_conversion_comes_through_unchanged(call):
    with pytest.raises(LookupError) as info:
        call()
    assert info.value is RAISED


@pytest.mark.parametrize("call", [cue_sync.overlap_groups, cue_sync.sync_map])
def test_a_memory_error_reading_a_pair_is_not_called_a_type_error(call):
    with pytest.raises(MemoryError, match="out of memory while iterating"):
        call([PairRaisingMemoryError()], [(0, 1)])


@pytest.mark.parametrize(
    "pair,message",
    [
        (5, r"overlap_groups\(\): a\[0\] must be a \(start_ms, end_ms\) pair, not int"),
        ((1, 2, 3), r"overlap_groups\(\): a\[0\] must be a \(start_ms, end_ms\) pair, not tuple"),
    ],
)
def test_what_is_not_a_pair_is_still_named(pair, message):
    with pytest.raises(TypeError, match=message):
        cue_sync.overlap_groups([pair], [])


def fresh_rewriter_module():
    """A second module object of the Rewriter extension, executed anew."""
    spec = importlib.util.find_spec("c_vernifier._rewriter")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


NAMES = ["Rewriter", "WordsError", "SubtitleResult", "SubtitleCue", "TrackCue", "read_cues", "_restore"]


def test_each_rewriter_module_object_has_its_own_classes():
    second = fresh_rewriter_module()
    assert second is not _rewriter
    for name in NAMES:
        assert getattr(second, name) is not getattr(_rewriter, name), name
    rewriter = second.Rewriter.from_mapping({"a": "b"})
    assert type(rewriter) is second.Rewriter and not isinstance(rewriter, _rewriter.Rewriter)
    result = rewriter.rewrite_subtitle(b"1\n00:00:01,000 --> 00:00:02,000\na\n", "srt")
    assert type(result) is second.SubtitleResult and type(result.cues[0]) is second.SubtitleCue
    assert result.data == b"1\n00:00:01,000 --> 00:00:02,000\nb\n"
    assert type(second.read_cues(b"1\n00:00:01,000 --> 00:00:02,000\na\n", "srt")[0]) is second.TrackCue


def test_a_rewriter_raises_the_words_error_of_its_own_module():
    second = fresh_rewriter_module()
    with pytest.raises(second.WordsError) as info:
        second.Rewriter.from_mapping({"(": "x"})
    assert not isinstance(info.value, _rewriter.WordsError)
    assert info.value.key == "(" and info.value.path is None


def test_a_module_object_outlives_nothing_it_made():
    """Dropping a second module object (and what it made) frees it: its state
    is traversed, so the cycle module - class - module is collected."""
    proc = run_python(
        """
        import gc, importlib.util, weakref
        spec = importlib.util.find_spec("c_vernifier._rewriter")
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        rewriter = module.Rewriter.from_mapping({"a": "b"})
        assert rewriter.rewrite("a") == "b"
        gone = weakref.ref(module.Rewriter)
        del module, rewriter
        gc.collect()
        print(gone() is None)
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "True"


@pytest.mark.skipif(importlib.util.find_spec("_testcapi") is None, reason="needs CPython's _testcapi")
def test_the_rewriter_module_works_in_a_second_interpreter():
    script = textwrap.dedent(
        """
        import os
        from c_vernifier._rewriter import Rewriter, WordsError
        try:
            Rewriter.from_mapping({"(": "x"})
        except WordsError as error:
            refused = error.key
        os.write({w}, (Rewriter.from_mapping({"a": "b"}).rewrite("a") + refused).encode())
        """
    )
    proc = run_python(
        f"""
        import _testcapi, os
        import c_vernifier._rewriter
        r, w = os.pipe()
        _testcapi.run_in_subinterp({script!r}.replace("{{w}}", str(w)))
        print(os.read(r, 100).decode())
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "b("
