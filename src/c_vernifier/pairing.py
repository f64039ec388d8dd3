"""Pairing two tracks while knowing which of their cues each group holds.

``find_intersections`` returns copies of the cues it was given and leaves
some cues out of every group. Each cue is handed over with its position in
its track as ``nl`` (an integer the pairing carries unchanged), so the
groups can be rebuilt from the tracks' own cues and the cues that pair with
nothing can be named.
"""

from __future__ import annotations

import heapq
from collections.abc import Sequence
from dataclasses import dataclass

from c_vernifier.shapes import Cue, CueResult, MatchResult

__all__ = ["Member", "Pairing", "pair"]

# The positions of a group's cues in track A and in track B, and the group's start and end.
Member = tuple[list[int], list[int], tuple[int, int]]


@dataclass(frozen=True)
class Pairing:
    track_a: Sequence[Cue]
    track_b: Sequence[Cue]
    members: list[tuple[list[int], list[int]]]  # per group: positions in A and in B, as the pairing lists them
    spans: list[tuple[int, int]]  # per group: its start and end

    def groups(self) -> list[MatchResult]:
        """The groups of ``find_intersections``, holding the tracks' own cues."""
        return [self._group(a, b, span) for (a, b), span in zip(self.members, self.spans)]

    def unmatched(self, track: str) -> list[int]:
        """Positions of the cues of track "a" or "b" that are in no group."""
        side = 0 if track == "a" else 1
        cues = self.track_a if track == "a" else self.track_b
        used = {position for member in self.members for position in member[side]}
        return [position for position in range(len(cues)) if position not in used]

    def layout(self) -> list[Member]:
        """The groups' members, and ``([i], [])`` or ``([], [i])`` with its own span for
        each cue that pairs with nothing, in time order: groups keep their order, and a
        lone cue comes before the first group that starts later (A before B on a tie)."""
        groups = [(a, b, span) for (a, b), span in zip(self.members, self.spans)]
        lone: list[Member] = [([i], [], _span(self.track_a[i])) for i in self.unmatched("a")]
        lone += [([], [i], _span(self.track_b[i])) for i in self.unmatched("b")]
        lone.sort(key=lambda member: (member[2][0], not member[0]))
        return list(heapq.merge(groups, lone, key=lambda member: member[2][0]))

    def with_unmatched(self) -> list[MatchResult]:
        """The groups, and each cue that pairs with nothing as a group with one side empty, in time order."""
        return [self._group(a, b, span) for a, b, span in self.layout()]

    def _group(self, positions_a: list[int], positions_b: list[int], span: tuple[int, int]) -> MatchResult:
        return MatchResult(
            start=span[0],
            end=span[1],
            original=[_result(self.track_a[i]) for i in positions_a],
            reference=[_result(self.track_b[i]) for i in positions_b],
        )


def _span(cue: Cue) -> tuple[int, int]:
    return cue["start"], cue["end"]


def _result(cue: Cue) -> CueResult:
    return CueResult(start=cue["start"], end=cue["end"], text=cue["text"], original=cue["original"], nl=cue["nl"])


def _tagged(track: Sequence[Cue]) -> list[Cue]:
    # The texts are not needed to pair, and are taken from the tracks afterwards.
    return [Cue(start=c["start"], end=c["end"], text="", original="", nl=i) for i, c in enumerate(track)]


def pair(track_a: Sequence[Cue], track_b: Sequence[Cue]) -> Pairing:
    """Pairs two tracks sorted by start (as ``read_track`` gives them)."""
    from c_vernifier import cue_align

    found = cue_align.find_intersections(_tagged(track_a), _tagged(track_b))
    members = [([cue["nl"] for cue in g["original"]], [cue["nl"] for cue in g["reference"]]) for g in found]
    spans = [(g["start"], g["end"]) for g in found]
    return Pairing(track_a, track_b, members, spans)
