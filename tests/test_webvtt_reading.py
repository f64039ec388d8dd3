"""WebVTT reading against webvtt-py: on generated files, webvtt-py reads the
cues the generator wrote, and the engine's reader reads the same cue times and
texts, line for line."""

import webvtt
from hypothesis import given, settings

from c_vernifier._rewriter import read_cues
from vtt_shapes import vtt_files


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
    text lines), all bytes, from read_cues' TrackCue list."""
    return [
        (
            cue.number.encode(),
            cue.start_ms,
            cue.end_ms,
            cue.text.encode().split(b"\n") if cue.text else [],
        )
        for cue in read_cues(content, "vtt")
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


@settings(max_examples=200, derandomize=True, deadline=None)
@given(vtt_files())
def test_engine_reads_what_webvtt_py_reads(generated):
    content, cues = generated
    found = engine_cues(content)
    assert found == cues
    assert as_text(found) == webvtt_py_cues(content)
