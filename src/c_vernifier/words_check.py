"""Checking a words file once, before any subtitle file is touched."""

from __future__ import annotations

from c_vernifier.staging import one_line

__all__ = ["engines", "problem"]


def problem(words: str) -> str | None:
    """None when `words` loads and every pattern compiles, else the reason on one line.

    The reason names the file, and the key that is wrong when one is.
    """
    from c_vernifier import Rewriter, WordsError

    try:
        Rewriter(words)
    except WordsError as error:
        return one_line(error)
    return None


def engines(words: str) -> dict[str, int]:
    """How many keys of a words file (one that loads) each matcher serves."""
    from c_vernifier import Rewriter

    return Rewriter(words).engines
