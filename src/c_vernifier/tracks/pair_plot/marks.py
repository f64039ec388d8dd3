"""What a picture of a pairing shows: one mark per cue, one link per group.

Both drawings (the SVG rows and the HTML page) are made from these records,
so they show the same marks, links and texts.
"""

from __future__ import annotations

import re
from dataclasses import dataclass

from c_vernifier.pairing import Pairing
from c_vernifier.tracks.pair_formats import format_time
from c_vernifier.tracks.timemap import TimeMap

__all__ = ["CutMark", "Link", "Mark", "Picture", "clean", "cut_marks", "picture"]

# Characters XML cannot hold (and HTML only replaces): C0 controls other than
# tab and line ends, lone surrogates, and the two non-characters U+FFFE/U+FFFF.
_UNWRITABLE = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ud800-\udfff\ufffe\uffff]")


def clean(text: str) -> str:
    """`text` with what no XML or HTML document can hold replaced by U+FFFD."""
    return _UNWRITABLE.sub("\ufffd", text)


@dataclass(frozen=True)
class Mark:
    lane: str  # "a" or "b"
    index: int  # position in its track
    start: int
    end: int
    groups: tuple[int, ...]  # numbers of the groups holding the cue; empty when it pairs with nothing
    title: str  # lane, cue number, times and text, for a tooltip


@dataclass(frozen=True)
class Link:
    number: int  # 1 for the first group, as the pairing lists them
    span_a: tuple[int, int]  # from the earliest start to the latest end of its cues of A
    span_b: tuple[int, int]
    uneven: bool  # a line split or merged: more than one cue on a side
    title: str


@dataclass(frozen=True)
class CutMark:
    """Where the map that synced B jumps, at the time it is drawn at."""

    at: int
    title: str


@dataclass(frozen=True)
class Picture:
    name_a: str
    name_b: str
    marks_a: list[Mark]
    marks_b: list[Mark]
    links: list[Link]
    start: int  # earliest start and latest end of any cue (0, 0 for two empty tracks)
    end: int
    cuts: tuple[CutMark, ...] = ()


def cut_marks(timemap: TimeMap | None) -> tuple[CutMark, ...]:
    """The cuts of the map B was synced by, drawn where B's cues after the cut begin."""
    if timemap is None:
        return ()
    marks = []
    for cut in timemap.cuts:
        jump = f"{'+' if cut.jump_ms >= 0 else '-'}{abs(cut.jump_ms) / 1000:.1f} s"
        title = f"cut: B from {format_time(cut.position_ms)} on moves {jump} more"
        marks.append(CutMark(timemap.map_ms(cut.position_ms), title))
    return tuple(marks)


def _span(spans: list[tuple[int, int]]) -> tuple[int, int]:
    return min(s for s, _ in spans), max(e for _, e in spans)


def _marks(pairing: Pairing, lane: str, member_side: int) -> list[Mark]:
    track = pairing.track_a if lane == "a" else pairing.track_b
    groups: list[list[int]] = [[] for _ in track]
    for number, member in enumerate(pairing.members, start=1):
        for position in member[member_side]:
            groups[position].append(number)
    marks = []
    for index, cue in enumerate(track):
        times = f"{format_time(cue['start'])}\u2013{format_time(cue['end'])}"
        alone = "" if groups[index] else "  (pairs with nothing)"
        title = clean(f"{lane.upper()} {index + 1}  {times}{alone}\n{cue['text']}")
        marks.append(Mark(lane, index, cue["start"], cue["end"], tuple(groups[index]), title))
    return marks


def _links(pairing: Pairing, marks_a: list[Mark], marks_b: list[Mark]) -> list[Link]:
    links = []
    for number, (a, b) in enumerate(pairing.members, start=1):
        cues = [marks_a[i] for i in a] + [marks_b[i] for i in b]
        # A group lacking a side links to its own span there.
        span_a = _span([(m.start, m.end) for m in cues if m.lane == "a"] or [(m.start, m.end) for m in cues])
        span_b = _span([(m.start, m.end) for m in cues if m.lane == "b"] or [(m.start, m.end) for m in cues])
        # More than one cue on a side, or a cue shared with another group: a line split or merged.
        uneven = len(a) > 1 or len(b) > 1 or any(len(m.groups) > 1 for m in cues)
        title = f"group {number}: {len(a)} cue{'s' * (len(a) != 1)} of A, {len(b)} of B"
        links.append(Link(number, span_a, span_b, uneven, title))
    return links


def picture(pairing: Pairing, name_a: str, name_b: str, cuts: tuple[CutMark, ...] = ()) -> Picture:
    marks_a, marks_b = _marks(pairing, "a", 0), _marks(pairing, "b", 1)
    every = [(m.start, max(m.start, m.end)) for m in marks_a + marks_b]
    start, end = _span(every) if every else (0, 0)
    links = _links(pairing, marks_a, marks_b)
    return Picture(clean(name_a), clean(name_b), marks_a, marks_b, links, start, end, cuts)
