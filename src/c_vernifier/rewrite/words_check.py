"""Checking a words file once, before any subtitle file is touched."""

from __future__ import annotations

from c_vernifier.file_helpers import one_line

__all__ = ["engines", "keys", "problem"]


def problem(words: str, order: str = "bytes") -> str | None:
    """None when `words` loads and every pattern compiles, else the reason on one line.

    The reason names the file, and the key that is wrong when one is. Text
    after the top-level object, an empty key and a key given twice are
    reasons too, though the rewriting modes would take them.
    """
    from c_vernifier import Rewriter, WordsError

    try:
        Rewriter(words, order=order)  # type: ignore[arg-type]
    except WordsError as error:
        return one_line(error)
    return None


def keys(words: str, order: str = "bytes") -> tuple[str, ...]:
    """The keys of a words file that passed the check, in application order."""
    from c_vernifier import Rewriter

    return Rewriter(words, order=order).keys  # type: ignore[arg-type]


def engines(words: str) -> dict[str, int]:
    """How many keys of a words file (one that loads) each matcher serves."""
    from c_vernifier import Rewriter

    return Rewriter(words).engines
