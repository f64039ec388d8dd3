"""What a rewrite changes: cue texts before and after, the keys at work, a diff.

Cue texts are those of the modify mode, keyed by cue number (SubRip) or
event position (ASS); the diff shows one cue per line, ``"<key>: <text>"``.
"""

from __future__ import annotations

import difflib
import re
from collections import Counter
from collections.abc import Iterable, Mapping, Sequence
from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from c_vernifier import Rewriter
    from c_vernifier.planning import Outcome

__all__ = ["changed_cues", "colour_diff", "cue_diff", "key_counts", "unmatched_keys"]

_COLOURS = {"+": "\x1b[32m", "-": "\x1b[31m", "@": "\x1b[36m"}
_RESET = "\x1b[0m"
_BOLD = "\x1b[1m"


def _order(key: str) -> tuple[int, int | str]:
    return (0, int(key)) if key.isdigit() else (1, key)


def cue_lines(texts: Mapping[str, str]) -> list[str]:
    return [f"{key}: {printable(texts[key])}" for key in sorted(texts, key=_order)]


def changed_cues(before: Mapping[str, str], after: Mapping[str, str]) -> list[str]:
    """Original texts of the cues whose text the rewrite changed, in cue order."""
    return [before[key] for key in sorted(before, key=_order) if after.get(key, before[key]) != before[key]]


def cue_diff(before: Mapping[str, str], after: Mapping[str, str], source: str, result: str) -> str:
    """A unified diff of the cue texts, without context lines; empty when nothing changed."""
    lines = difflib.unified_diff(
        cue_lines(before), cue_lines(after), fromfile=source, tofile=result or source, n=0, lineterm=""
    )
    return "".join(line + "\n" for line in lines)


def colour_diff(diff: str) -> str:
    """`diff` with terminal colours: file names bold, removals red, additions green, hunks cyan."""
    coloured = []
    for line in diff.splitlines():
        if line.startswith(("---", "+++")):
            coloured.append(_BOLD + line + _RESET)
        elif line[:1] in _COLOURS:
            coloured.append(_COLOURS[line[:1]] + line + _RESET)
        else:
            coloured.append(line)
    return "".join(line + "\n" for line in coloured)


def key_counts(rewriter: Rewriter, texts: Iterable[str]) -> list[tuple[str, int]]:
    """Keys of `rewriter` that change `texts`, with their matches, most first."""
    counts: Counter[str] = Counter()
    for text in texts:
        for key, count in rewriter.changes(text):
            counts[key] += count
    order = {key: index for index, key in enumerate(rewriter.keys)}
    return sorted(counts.items(), key=lambda item: (-item[1], order.get(item[0], 0)))


def unmatched_keys(keys: Sequence[str], outcomes: Iterable[Outcome]) -> list[str]:
    """The keys, in application order, that changed no cue of any outcome of a dry run."""
    used = {key for outcome in outcomes for key, _ in outcome.keys}
    return [key for key in keys if key not in used]


_ESCAPES = re.compile(r"[\x00-\x1f\x7f]")


def printable(text: str) -> str:
    """`text` with control characters shown as escapes, for one line of output."""
    return _ESCAPES.sub(lambda match: repr(match.group())[1:-1], text)
