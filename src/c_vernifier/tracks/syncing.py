"""Synchronising a track to a reference, and pairing two tracks by a chosen rule.

Both take tracks as :func:`c_vernifier.tracks.read_track` gives them (cues
sorted by start, times in milliseconds) and leave them unchanged.

Pairing rules
    ``"overlap"``: two cues belong together when they overlap by at least
    ``cue_sync.DEFAULT_MIN_SHARE`` of the shorter one (a cue of no length
    with a cue that holds it); the groups are the connected pieces of that
    relation, so one long line against two short ones is one group, and
    every cue is in at most one group.

    ``"described"``: the rule of ``cue_align.find_intersections``: one cue
    lies within the other, or their starts or their ends lie within the
    margin (``PAIR_MARGIN``, 1000 ms unless set).

Either way the result is a :class:`c_vernifier.pairing.Pairing`, which names
the cues that pair with nothing (``unmatched``).
"""

from __future__ import annotations

from collections.abc import Sequence
from typing import Literal

from c_vernifier import pairing
from c_vernifier.pairing import Pairing
from c_vernifier.shapes import Cue
from c_vernifier.tracks.timemap import Segment, SyncRefused, TimeMap

__all__ = ["RULES", "Rule", "pair", "sync"]

Rule = Literal["overlap", "described"]
RULES: tuple[Rule, ...] = ("overlap", "described")


def _spans(track: Sequence[Cue]) -> list[tuple[int, int]]:
    # A cue that ends before it starts (SubRip does not forbid it) counts as having no length.
    return [(cue["start"], max(cue["start"], cue["end"])) for cue in track]


def sync(
    reference: Sequence[Cue],
    target: Sequence[Cue],
    *,
    cuts: bool = True,
    framerate: bool = True,
    min_score: float | None = None,
) -> TimeMap:
    """The map that lays `target` onto `reference`, found from their timing alone.

    `cuts` allows the offset to change along the track (a stretch inserted or
    removed), `framerate` a ratio other than 1. Raises :class:`SyncRefused`
    when the map's score (the share of the target's cue time that lies on
    the reference's after mapping) is below `min_score`, by default
    ``cue_sync.DEFAULT_MIN_SCORE``, and ValueError when a track has no cues.
    """
    from c_vernifier import cue_sync

    for name, track in (("reference", reference), ("target", target)):
        if not track:
            raise ValueError(f"cannot sync: the {name} has no cues")
    threshold = cue_sync.DEFAULT_MIN_SCORE if min_score is None else min_score
    segments, score = cue_sync.sync_map(_spans(reference), _spans(target), cuts=cuts, framerate=framerate)
    if score < threshold:
        raise SyncRefused(score, threshold)
    return TimeMap(tuple(Segment(*segment) for segment in segments), score)


def pair(a: Sequence[Cue], b: Sequence[Cue], *, rule: Rule = "overlap", sync: bool = False) -> Pairing:
    """The groups of cues of `a` and `b` that belong together, by `rule`.

    With `sync`, `b` is first mapped onto `a` (see :func:`sync`, whose
    :class:`SyncRefused` it raises) and the pairing holds the mapped cues of `b`.
    """
    if rule not in RULES:
        raise ValueError(f"unknown pairing rule {rule!r} (known: {', '.join(RULES)})")
    if sync:
        b = _mapped_onto(a, b)
    if rule == "described":
        return pairing.pair(a, b)
    return overlap_pairing(a, b)


def _mapped_onto(reference: Sequence[Cue], target: Sequence[Cue]) -> list[Cue]:
    return sync(reference, target).apply(target)


def overlap_pairing(a: Sequence[Cue], b: Sequence[Cue]) -> Pairing:
    """The pairing of `a` and `b` by the overlap rule, groups in order of their earliest start."""
    from c_vernifier import cue_sync

    members = [(list(in_a), list(in_b)) for in_a, in_b in cue_sync.overlap_groups(_spans(a), _spans(b))]
    spans = []
    for in_a, in_b in members:
        cues = [a[i] for i in in_a] + [b[i] for i in in_b]
        spans.append((min(cue["start"] for cue in cues), max(cue["end"] for cue in cues)))
    return Pairing(a, b, members, spans)
