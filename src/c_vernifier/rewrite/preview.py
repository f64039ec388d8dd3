"""What a rewrite changes: cue texts before and after, the keys at work, a diff.

Cues are given in file order as ``(name, before, after)``, named as in the
modify result (cue number or event position); the diff shows one cue per
line, ``"<name>: <text>"``.
"""

from __future__ import annotations

import difflib
import re
from collections.abc import Iterable, Sequence
from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from c_vernifier.rewrite.planning import Outcome

__all__ = ["colour_diff", "cue_diff", "most_first", "shadow_line", "shadowed_keys", "unmatched_keys"]

_COLOURS = {"+": "\x1b[32m", "-": "\x1b[31m", "@": "\x1b[36m"}
_RESET = "\x1b[0m"
_BOLD = "\x1b[1m"


def cue_diff(cues: Sequence[tuple[str, str, str]], source: str, result: str) -> str:
    """A unified diff of the cue texts, without context lines; empty when nothing changed."""
    before = [f"{name}: {printable(text)}" for name, text, _ in cues]
    after = [f"{name}: {printable(text)}" for name, _, text in cues]
    lines = difflib.unified_diff(before, after, fromfile=source, tofile=result or source, n=0, lineterm="")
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


def most_first(counts: Sequence[tuple[str, int]]) -> tuple[tuple[str, int], ...]:
    """`counts` (in application order) with the most matches first, ties in application order."""
    order = sorted(range(len(counts)), key=lambda index: (-counts[index][1], index))
    return tuple(counts[index] for index in order if counts[index][1] > 0)


def unmatched_keys(keys: Sequence[str], outcomes: Iterable[Outcome]) -> list[str]:
    """The keys, in application order, that changed no cue of any outcome of a dry run."""
    used = {key for outcome in outcomes for key, _ in outcome.keys}
    return [key for key in keys if key not in used]


def shadowed_keys(outcomes: Sequence[Outcome]) -> list[tuple[str, str, int]]:
    """(key, earlier key, cues) for each key that changed no cue of any outcome
    because the earlier key changed those cues first, with the cues counted
    over all files; in the order the outcomes first name them."""
    used = {key for outcome in outcomes for key in outcome.keys_used}
    cues: dict[tuple[str, str], int] = {}
    for outcome in outcomes:
        for key, by, count in outcome.shadowed:
            if key not in used:
                cues[key, by] = cues.get((key, by), 0) + count
    return [(key, by, count) for (key, by), count in cues.items()]


def shadow_line(key: str, by: str, cues: int) -> str:
    """ "`key` changed nothing: `by` before it took its matches in 12 cues"."""
    return (
        f"`{printable(key)}` changed nothing: `{printable(by)}` before it took its matches "
        f"in {cues} cue{'s' if cues != 1 else ''}"
    )


_ESCAPES = re.compile(r"[\x00-\x1f\x7f]")


def printable(text: str) -> str:
    """`text` with control characters shown as escapes, for one line of output."""
    return _ESCAPES.sub(lambda match: repr(match.group())[1:-1], text)
