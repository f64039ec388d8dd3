"""Checking a words file once, before any subtitle file is touched."""

from __future__ import annotations

import os

from c_vernifier.staging import Stage, one_line

__all__ = ["problem"]

_PROBE_CUE = b"1\n00:00:01,000 --> 00:00:02,000\nprobe\n"


def problem(words: str) -> str | None:
    """None when `words` loads and its patterns compile, else the reason on one line.

    A one-cue probe is rewritten in a private folder; nothing else is touched.
    """
    try:
        with Stage(_PROBE_CUE, "probe", "srt") as stage:
            stage.run("overwrite", os.path.abspath(words))
    except Exception as error:  # the engine's exceptions carry the loader's message
        return f"words file {words}: {one_line(error)}"
    return None
