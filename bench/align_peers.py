"""Pure-Python counterparts of c_vernifier.cue_align, and the floor.

`python_find_intersections` is the same forward search as the package (the
model in tests/pairing_model.py, written for speed). `floor_*` measures only
building the result lists and dicts from prebuilt tuples: no search at all.
`BisectIndex` and `IntervalTreeIndex` answer `find_overlapping_intervals`
queries: candidates start within the span widened by the margin, and are
kept when they overlap it by half their own length or half the query's.
"""

from bisect import bisect_left

MARGIN = 1000
HALF = 0.5


def python_find_intersections(set_a, set_b, margin=MARGIN):
    starts_a = [cue["start"] for cue in set_a]
    ends_a = [cue["end"] for cue in set_a]
    starts_b = [cue["start"] for cue in set_b]
    ends_b = [cue["end"] for cue in set_b]

    def belong(s1, e1, s2, e2):
        if -margin <= s1 - s2 <= margin or -margin <= e1 - e2 <= margin:
            return True
        return e1 >= e2 if s1 < s2 else e2 >= e1 or s1 == s2

    def scan(s, e, starts, ends, first):
        """Positions of the anchor's candidates from `first` on; the scan
        stops at a cue that starts at or after the anchor's end and is not near."""
        taken = []
        for k in range(first, len(starts)):
            s2, e2 = starts[k], ends[k]
            near = -margin <= s - s2 <= margin or -margin <= e - e2 <= margin
            if near or (e >= e2 if s < s2 else e2 >= e or s == s2):
                taken.append(k)
            if s2 >= e and not near:
                break
        return taken

    def build(anchor, s, e, taken, track, starts, ends, anchor_from_a):
        own, other = [dict(anchor)], [dict(track[k]) for k in taken]
        group = {
            "start": min(s, min(starts[k] for k in taken)),
            "end": max(e, max(ends[k] for k in taken)),
            "original": own if anchor_from_a else other,
            "reference": other if anchor_from_a else own,
        }
        return group, taken[-1] + 1

    groups, last = [], None

    def late_join(cue, s, e, from_a):
        if last is None:
            return
        other = last["reference" if from_a else "original"][-1]
        if belong(s, e, other["start"], other["end"]):
            last["original" if from_a else "reference"].append(dict(cue))

    i = j = 0
    while i < len(set_a) and j < len(set_b):
        sa, ea, sb, eb = starts_a[i], ends_a[i], starts_b[j], ends_b[j]
        if belong(sa, ea, sb, eb):
            if ea - sa < eb - sb:
                last, i = build(set_b[j], sb, eb, scan(sb, eb, starts_a, ends_a, i), set_a, starts_a, ends_a, False)
                j += 1
            else:
                last, j = build(set_a[i], sa, ea, scan(sa, ea, starts_b, ends_b, j), set_b, starts_b, ends_b, True)
                i += 1
            groups.append(last)
        elif sa > sb:
            late_join(set_b[j], sb, eb, False)
            j += 1
        else:
            late_join(set_a[i], sa, ea, True)
            i += 1
    for k in range(i, len(set_a)):
        late_join(set_a[k], starts_a[k], ends_a[k], True)
    for k in range(j, len(set_b)):
        late_join(set_b[k], starts_b[k], ends_b[k], False)
    return groups


def _cue_tuples(cues):
    return tuple((c["start"], c["end"], c["text"], c["original"], c["nl"]) for c in cues)


def floor_inputs(groups):
    """Exactly the values of a pairing result, as tuples."""
    return [(g["start"], g["end"], _cue_tuples(g["original"]), _cue_tuples(g["reference"])) for g in groups]


def floor_build(prebuilt):
    """The same result lists and dicts as the package returns, from tuples."""
    return [
        {
            "start": start,
            "end": end,
            "original": [{"start": s, "end": e, "text": t, "original": o, "nl": n} for s, e, t, o, n in original],
            "reference": [{"start": s, "end": e, "text": t, "original": o, "nl": n} for s, e, t, o, n in reference],
        }
        for start, end, original, reference in prebuilt
    ]


def _accepted(start, end, lo, hi, query_length):
    overlap = max(min(end, hi) - max(start, lo), 0)
    return overlap >= HALF * (end - start) or overlap >= HALF * query_length


class BisectIndex:
    """Sorted start times beside the track; a query bisects, then scans."""

    def __init__(self, track, margin=MARGIN):
        self.cues = list(track)
        self.starts = sorted(cue["start"] for cue in track)
        self.margin = margin

    def find_overlapping_intervals(self, start_q, end_q):
        lo, hi = start_q - self.margin, end_q + self.margin
        cues, found = self.cues, []
        for k in range(bisect_left(self.starts, lo), len(cues)):
            cue = cues[k]
            if cue["start"] > hi:
                break
            if _accepted(cue["start"], cue["end"], lo, hi, end_q - start_q):
                found.append(dict(cue))
        return found


class IntervalTreeIndex:
    """An intervaltree over the cues' half-open spans. A query asks for the
    spans overlapping [lo, hi + 1) (every cue starting within [lo, hi] does,
    since cues have positive length), keeps those starting at or after lo
    that pass the overlap rule, and orders them as the track does."""

    def __init__(self, track, margin=MARGIN):
        from intervaltree import IntervalTree

        self.cues = list(track)
        self.tree = IntervalTree.from_tuples((cue["start"], cue["end"], k) for k, cue in enumerate(self.cues))
        self.margin = margin

    def find_overlapping_intervals(self, start_q, end_q):
        lo, hi = start_q - self.margin, end_q + self.margin
        hits = sorted(
            span.data
            for span in self.tree.overlap(lo, hi + 1)
            if span.begin >= lo and _accepted(span.begin, span.end, lo, hi, end_q - start_q)
        )
        return [dict(self.cues[k]) for k in hits]
