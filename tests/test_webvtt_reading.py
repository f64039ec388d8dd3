"""WebVTT reading against webvtt-py: on generated files, webvtt-py reads the
cues the generator wrote, and the engine's reader reads the same cue times and
texts, its text spans covering exactly the cues' lines."""

import importlib
import re

import pytest
import webvtt
from hypothesis import given, settings

from vtt_shapes import vtt_files

LINE_ENDS = re.compile(rb"\r\n|\r|\n")

read_cues = getattr(importlib.import_module("c_vernifier._rewriter"), "read_cues", None)


def webvtt_py_cues(content):
    """webvtt-py's cues of `content` as (identifier, start_ms, end_ms, text)."""
    captions = webvtt.from_string(content.decode("utf-8"))
    return [
        (
            caption.identifier or "",
            caption.start_time.in_milliseconds(),
            caption.end_time.in_milliseconds(),
            caption.raw_text,
        )
        for caption in captions
    ]


def engine_cues(content):
    """The engine reader's cues of `content` as (identifier, start_ms, end_ms,
    the lines its span covers). The one place that knows read_cues' answer:
    the cues in file order, each with the fields the engine's CueSpan has."""
    cues = read_cues(content, "vtt")
    return [
        (
            cue.number,
            cue.start_ms,
            cue.end_ms,
            LINE_ENDS.split(content[cue.begin : cue.end]) if cue.end > cue.begin else [],
        )
        for cue in cues
    ]


def as_text(cues):
    """Cues of (identifier, start_ms, end_ms, text lines as bytes) in the
    form webvtt_py_cues gives."""
    return [
        (identifier.decode(), start, end, "\n".join(line.decode() for line in lines))
        for identifier, start, end, lines in cues
    ]


@settings(max_examples=200, derandomize=True, deadline=None)
@given(vtt_files())
def test_webvtt_py_reads_the_generated_cues(generated):
    content, cues = generated
    assert webvtt_py_cues(content) == as_text(cues)


@pytest.mark.skipif(
    read_cues is None, reason="c_vernifier._rewriter.read_cues does not exist yet: the engine reader has no binding"
)
@settings(max_examples=200, derandomize=True, deadline=None)
@given(vtt_files())
def test_engine_reads_what_webvtt_py_reads(generated):
    content, cues = generated
    found = engine_cues(content)
    # Identifiers as bytes, whatever read_cues gives them as.
    found = [(n.encode() if isinstance(n, str) else n, start, end, lines) for n, start, end, lines in found]
    assert found == cues
    assert as_text(found) == webvtt_py_cues(content)
