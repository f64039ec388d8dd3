"""Guessing the encoding of a file that is not UTF-8: two detectors must agree.

chardet and uchardet (Debian's library, through ``c_vernifier._uchardet``)
each name an encoding. A name is a reading of the file when Python has the
codec and it decodes every byte. The guess is kept only when both readings
give the same text, so names of one encoding (windows-1250 and cp1250) and a
code page and its superset (euc-kr and cp949) agree on text both hold.
Otherwise :class:`EncodingProblem` names the candidates and the first line
they read differently.
"""

from __future__ import annotations

import codecs
from dataclasses import dataclass
from itertools import zip_longest

from c_vernifier.encodings import EncodingProblem

__all__ = ["Reading", "guess", "readings"]

NAME_HINT = "name it with --encoding NAME"
# chardet's answer when nothing fits. The data given to it is never UTF-8
# (that is settled before a guess), so this answer means "cannot tell".
_CHARDET_NO_MATCH = "utf-8"
# uchardet names that Python spells differently.
_UCHARDET_ALIASES = {"UHC": "cp949", "MAC-CENTRALEUROPE": "mac-latin2"}
# Longest excerpt of a differing line shown, and the context kept before the difference.
_EXCERPT = 60
_CONTEXT = 20


@dataclass(frozen=True)
class Reading:
    """What one detector makes of a file."""

    detector: str
    name: str  # the detector's name for the encoding; "" when it cannot tell
    codec: str | None  # Python's name for it; None when Python has no such codec
    text: str | None  # the file decoded; None when the codec fails on it

    def problem(self) -> str:
        """Why this reading is no candidate ("" when it is one)."""
        if not self.name:
            return f"{self.detector} cannot tell"
        if self.codec is None:
            return f"{self.detector} names {self.name}, which Python cannot decode"
        if self.text is None:
            return f"{self.detector} names {self.codec}, which cannot decode it"
        return ""


def readings(data: bytes) -> tuple[Reading, Reading]:
    """chardet's and uchardet's readings of `data` (which is not UTF-8)."""
    return _reading("chardet", _chardet_name(data), data), _reading("uchardet", _uchardet_name(data), data)


def guess(data: bytes) -> str:
    """The codec both detectors read `data` with (chardet's name for it), or
    EncodingProblem naming the candidates and where they differ."""
    first, second = readings(data)
    if first.text is not None and first.text == second.text:
        assert first.codec is not None
        return first.codec
    raise EncodingProblem(f"cannot tell its encoding: {_disagreement(first, second)}")


def _chardet_name(data: bytes) -> str:
    import chardet

    found = chardet.detect(
        data,
        max_bytes=max(len(data), 1),
        prefer_superset=True,
        compat_names=False,
        no_match_encoding=_CHARDET_NO_MATCH,
    )
    name = found["encoding"] or ""
    return "" if name == _CHARDET_NO_MATCH else name


def _uchardet_name(data: bytes) -> str:
    from c_vernifier import _uchardet

    return _uchardet.detect(data)


def _reading(detector: str, name: str, data: bytes) -> Reading:
    if not name:
        return Reading(detector, name, None, None)
    try:
        info = codecs.lookup(_UCHARDET_ALIASES.get(name, name))
    except LookupError:
        return Reading(detector, name, None, None)
    if not info._is_text_encoding:
        return Reading(detector, name, None, None)
    try:
        return Reading(detector, name, info.name, data.decode(info.name))
    except UnicodeDecodeError:
        return Reading(detector, name, info.name, None)


def _disagreement(first: Reading, second: Reading) -> str:
    problems = [reading.problem() for reading in (first, second) if reading.problem()]
    candidates = [reading for reading in (first, second) if not reading.problem()]
    if len(candidates) == 2:
        return f"it could be {first.codec}, {second.codec}; {_first_difference(first, second)}; name one with --encoding NAME"
    if candidates:
        return f"it could be {candidates[0].codec} ({problems[0]}); {NAME_HINT}"
    return f"{'; '.join(problems)}; {NAME_HINT}"


def _first_difference(first: Reading, second: Reading) -> str:
    """Where two different decodings first part: the line and both excerpts of it."""
    assert first.text is not None and second.text is not None
    pairs = enumerate(zip_longest(first.text.split("\n"), second.text.split("\n"), fillvalue=""), start=1)
    number, (one, other) = next((number, pair) for number, pair in pairs if pair[0] != pair[1])
    column = next((k for k, (a, b) in enumerate(zip(one, other)) if a != b), min(len(one), len(other)))
    return (
        f"line {number} reads {_excerpt(one, column)!r} in {first.codec}, {_excerpt(other, column)!r} in {second.codec}"
    )


def _excerpt(line: str, column: int) -> str:
    """`line` without its CR, or a part of a long line around `column`."""
    line = line.rstrip("\r")
    if len(line) <= _EXCERPT:
        return line
    start = max(0, column - _CONTEXT)
    part = line[start : start + _EXCERPT]
    return ("…" if start else "") + part + ("…" if start + _EXCERPT < len(line) else "")
