"""A time map: how the times of one track become those of another.

A :class:`TimeMap` is a list of :class:`Segment` pieces in the target's own
time, sorted and contiguous; within a piece a time ``t`` becomes
``t * ratio + offset_ms``. Where two pieces meet is a cut: the map jumps
there (a stretch inserted into or removed from one of the two releases).

A cue is mapped by the piece that holds its start, its end included, so it
keeps its length (times the ratio) even when a cut falls inside it. Mapped
cue times below zero become zero.

Example::

    >>> from c_vernifier.tracks.timemap import TimeMap
    >>> shift = TimeMap.shift(by_ms=-2500, fps=(25, 23.976))
    >>> str(shift)
    'offset −2.500 s; 25 → 23.976 fps'
    >>> shift.map_ms(60_000)
    60063
"""

from __future__ import annotations

import math
import re
from collections.abc import Sequence
from dataclasses import dataclass
from typing import NamedTuple

from c_vernifier.shapes import Cue

__all__ = ["Cut", "Segment", "SyncRefused", "TimeMap", "parse_fps", "parse_shift"]

MINUS = "\u2212"
# Frame rates of common releases, by name; a ratio FROM/TO that lies this
# close to that of a pair of them is named by the pair.
COMMON_FPS = (("23.976", 24000 / 1001), ("24", 24.0), ("25", 25.0), ("29.97", 30000 / 1001), ("30", 30.0))
_RATIO_TOLERANCE = 2e-4
_UNIT_RATIO_TOLERANCE = 1e-6


class SyncRefused(ValueError):
    """The tracks do not lie on each other well enough for a map to be trusted."""

    def __init__(self, score: float, threshold: float) -> None:
        super().__init__(f"the tracks do not match: score {score:.2f} is below {threshold:.2f}")
        self.score = score
        self.threshold = threshold

    def __reduce__(self) -> tuple[type[SyncRefused], tuple[float, float]]:
        return SyncRefused, (self.score, self.threshold)


@dataclass(frozen=True)
class Segment:
    """One piece of a map: target times from `start_ms` (inclusive) to `end_ms`
    (exclusive), None for no bound, become ``t * ratio + offset_ms``."""

    start_ms: int | None
    end_ms: int | None
    ratio: float
    offset_ms: float

    def __post_init__(self) -> None:
        if not (math.isfinite(self.ratio) and self.ratio > 0 and math.isfinite(self.offset_ms)):
            raise ValueError(f"a segment needs a finite ratio above 0 and a finite offset, got {self}")

    def holds(self, t: float) -> bool:
        return (self.start_ms is None or self.start_ms <= t) and (self.end_ms is None or t < self.end_ms)

    def mapped(self, t: float) -> float:
        return t * self.ratio + self.offset_ms


class Cut(NamedTuple):
    """Where two pieces meet (target time, ms) and how far the map jumps there (ms)."""

    position_ms: int
    jump_ms: float


@dataclass(frozen=True)
class TimeMap:
    """Pieces in target time, sorted and contiguous, and the score of the sync
    that found them (None for a map made by hand)."""

    segments: tuple[Segment, ...]
    score: float | None = None

    def __post_init__(self) -> None:
        if not self.segments:
            raise ValueError("a time map needs at least one segment")
        object.__setattr__(self, "segments", tuple(self.segments))

    @classmethod
    def identity(cls) -> TimeMap:
        """The map that changes nothing."""
        return cls((Segment(None, None, 1.0, 0.0),))

    @classmethod
    def shift(cls, by_ms: float = 0, fps: tuple[float, float] | None = None) -> TimeMap:
        """A map for manual retiming: times of a track made for `fps` ``(FROM, TO)``
        scaled by FROM/TO to fit TO, then moved by `by_ms`."""
        ratio = 1.0
        if fps is not None:
            source, goal = fps
            if not (source > 0 and goal > 0 and math.isfinite(source) and math.isfinite(goal)):
                raise ValueError(f"frame rates must be above 0, got {source:g}:{goal:g}")
            ratio = source / goal
        return cls((Segment(None, None, ratio, float(by_ms)),))

    def segment_at(self, t: float) -> Segment:
        """The piece that holds `t`; the nearest one where none does."""
        for segment in self.segments:
            if segment.holds(t):
                return segment
        first = self.segments[0]
        if first.start_ms is not None and t < first.start_ms:
            return first
        return next(s for s in reversed(self.segments) if s.start_ms is None or s.start_ms <= t)

    def map_ms(self, t: float) -> int:
        """`t` mapped by its own piece, rounded to the millisecond (halves up)."""
        return _rounded(self.segment_at(t).mapped(t))

    def map_span(self, start: int, end: int) -> tuple[int, int]:
        """A cue's times mapped by the piece of its start, rounded, below zero made zero."""
        segment = self.segment_at(start)
        return max(0, _rounded(segment.mapped(start))), max(0, _rounded(segment.mapped(end)))

    def apply(self, track: Sequence[Cue]) -> list[Cue]:
        """New cues with mapped times (see :meth:`map_span`), sorted by start
        (stable), texts and ``nl`` as they were."""
        mapped = []
        for cue in track:
            start, end = self.map_span(cue["start"], cue["end"])
            mapped.append(Cue(start=start, end=end, text=cue["text"], original=cue["original"], nl=cue["nl"]))
        return sorted(mapped, key=lambda cue: cue["start"])

    @property
    def offset(self) -> float:
        """The offset of the first piece, in ms: where target time 0 goes."""
        return self.segments[0].offset_ms

    @property
    def ratio(self) -> float:
        """The ratio of the first piece (a sync gives every piece the same one)."""
        return self.segments[0].ratio

    @property
    def cuts(self) -> list[Cut]:
        """Each place where two pieces meet, with the jump of the map there."""
        cuts = []
        for before, after in zip(self.segments, self.segments[1:], strict=False):
            position = after.start_ms if after.start_ms is not None else before.end_ms
            if position is None:
                continue
            cuts.append(Cut(position, after.mapped(position) - before.mapped(position)))
        return cuts

    def __str__(self) -> str:
        parts = [f"offset {_signed(self.offset / 1000, 3)} s"]
        if abs(self.ratio - 1) > _UNIT_RATIO_TOLERANCE:
            parts.append(_ratio_text(self.ratio))
        cuts = self.cuts
        if cuts:
            places = [f"{_clock(cut.position_ms)} ({_signed(cut.jump_ms / 1000, 1)} s)" for cut in cuts]
            listed = places[0] if len(places) == 1 else ", ".join(places[:-1]) + " and " + places[-1]
            parts.append(f"cut{'s' * (len(cuts) > 1)} at {listed}")
        if self.score is not None:
            parts.append(f"score {self.score:.2f}")
        return "; ".join(parts)


def _rounded(ms: float) -> int:
    return math.floor(ms + 0.5)


def _signed(value: float, digits: int) -> str:
    text = f"{abs(value):.{digits}f}"
    return (MINUS if value < 0 and float(text) != 0 else "+") + text


def _clock(ms: int) -> str:
    seconds = max(ms, 0) // 1000
    hours, rest = divmod(seconds, 3600)
    if hours:
        return f"{hours}:{rest // 60:02}:{rest % 60:02}"
    return f"{rest // 60}:{rest % 60:02}"


def _ratio_text(ratio: float) -> str:
    for source, source_fps in COMMON_FPS:
        for goal, goal_fps in COMMON_FPS:
            if source != goal and abs(ratio / (source_fps / goal_fps) - 1) <= _RATIO_TOLERANCE:
                return f"{source} \u2192 {goal} fps"
    return f"ratio {ratio:.6f}"


_SHIFT = re.compile(
    r"(?P<sign>[+-])?(?:"
    r"(?P<value>\d+(?:\.\d*)?|\.\d+)(?P<unit>ms|s|m|min|h)?"
    r"|(?:(?P<hours>\d+):)?(?P<minutes>\d+):(?P<seconds>\d+(?:[.,]\d+)?))"
)
_UNITS = {None: 1000.0, "s": 1000.0, "ms": 1.0, "m": 60_000.0, "min": 60_000.0, "h": 3_600_000.0}


def parse_shift(text: str) -> float:
    """Milliseconds of a time such as ``-2.5s``, ``+1:02.300``, ``150ms``, ``1:00:00``
    (a bare number is seconds); ValueError otherwise."""
    match = _SHIFT.fullmatch(text.strip())
    if match is None:
        raise ValueError(f"expected a time such as -2.5s, +1:02.300 or 150ms, got {text!r}")
    if match["value"] is not None:
        ms = float(match["value"]) * _UNITS[match["unit"]]
    else:
        minutes, seconds = int(match["minutes"]), float(match["seconds"].replace(",", "."))
        if match["hours"] is not None and minutes >= 60 or seconds >= 60:
            raise ValueError(f"minutes and seconds must be below 60 in {text!r}")
        ms = ((int(match["hours"] or 0) * 60 + minutes) * 60 + seconds) * 1000
    return -ms if match["sign"] == "-" else ms


def parse_fps(text: str) -> tuple[float, float]:
    """The frame rates FROM and TO of ``FROM:TO`` (``25:23.976``); ValueError otherwise."""
    source, colon, goal = text.partition(":")
    try:
        rates = (float(source), float(goal)) if colon else None
    except ValueError:
        rates = None
    if rates is None or not all(math.isfinite(rate) and rate > 0 for rate in rates):
        raise ValueError(f"expected frame rates as FROM:TO, such as 25:23.976, got {text!r}")
    return rates
