"""Typed shapes of the dictionaries the native modules take and return.

These are plain :class:`typing.TypedDict` classes for type checkers and
readers; the modules themselves accept any dict (or mapping) of this shape.
"""

from typing import TypedDict

__all__ = ["Cue", "CueRecord", "CueResult", "Group", "MatchResult"]


class Cue(TypedDict):
    """A cue as ``find_intersections`` and ``PyIntervalSearch`` read it."""

    start: int
    end: int
    text: str
    original: str
    nl: int


class CueRecord(TypedDict):
    """A cue as ``interval_to_dict`` reads it: texts as UTF-8 bytes."""

    start: int
    end: int
    text: bytes | bytearray
    original: bytes | bytearray
    nl: int


class CueResult(TypedDict):
    """A cue as the pairing module returns it."""

    start: int
    end: int
    text: str
    original: str
    nl: int


class Group(TypedDict):
    """A group as ``match_to_dict`` reads it."""

    start: int
    end: int
    original: list[CueRecord]
    reference: list[CueRecord]


class MatchResult(TypedDict):
    """A group of paired cues as ``find_intersections`` returns it."""

    start: int
    end: int
    original: list[CueResult]
    reference: list[CueResult]
