"""Checking a words file once, before any subtitle file is touched, and the
rule made from it once per process."""

from __future__ import annotations

import functools
from typing import TYPE_CHECKING

from c_vernifier.file_helpers import one_line

if TYPE_CHECKING:
    from c_vernifier import Rewriter

__all__ = ["engines", "keys", "problem", "rule", "unbounded_keys"]


def rule(words: str, order: str = "file") -> Rewriter:
    """The words file's rule, made again only when the file's bytes change (a
    process may run the tool more than once); WordsError when it cannot be made."""
    try:
        with open(words, "rb") as stream:
            content: bytes | None = stream.read()
    except OSError:
        content = None  # Rewriter tells why, naming the file
    return _made(words, order, content)


@functools.lru_cache(maxsize=4)  # a failure is not kept: it raises again
def _made(words: str, order: str, content: bytes | None) -> Rewriter:
    from c_vernifier import Rewriter

    return Rewriter(words, order=order)  # type: ignore[arg-type]


def problem(words: str, order: str = "file") -> str | None:
    """None when `words` loads and every pattern compiles, else the reason on one line.

    The reason names the file, and the key that is wrong when one is. Text
    after the top-level object, an empty key and a key given twice are
    reasons too, though the rewriting modes would take them.
    """
    from c_vernifier import WordsError

    try:
        rule(words, order)
    except WordsError as error:
        return one_line(error)
    return None


def keys(words: str, order: str = "file") -> tuple[str, ...]:
    """The keys of a words file that passed the check, in application order."""
    return rule(words, order).keys


def engines(words: str, order: str = "file") -> dict[str, int]:
    """How many keys of a words file (one that loads) each matcher serves."""
    return rule(words, order).engines


def unbounded_keys(words: str, order: str = "bytes") -> tuple[str, ...]:
    """The keys of a words file (one that loads) that no bound holds: std::regex serves them."""
    return rule(words, order).unbounded_keys
