"""Plain-Python models of the cue pairing search and the overlap index.

Cues are dictionaries with at least "start" and "end". Python integers never
overflow, so the models also give the answers expected near the limits of
32-bit times. Groups come back in the module's result form: dictionaries with
"start", "end", "original" and "reference", holding copies of the cues.
"""

DEFAULT_MARGIN = 1000
MIN_INTERVAL_OVERLAP = 0.5


def pair_test(a, b, margin):
    """(contained, near) for two cues; they belong together when either holds."""
    if a["start"] < b["start"]:
        contained = a["end"] >= b["end"]
    else:
        # Equal starts count as contained whatever the ends.
        contained = b["end"] >= a["end"] or a["start"] == b["start"]
    near = abs(a["start"] - b["start"]) <= margin or abs(a["end"] - b["end"]) <= margin
    return contained, near


def belong(a, b, margin):
    return any(pair_test(a, b, margin))


def length(cue):
    return cue["end"] - cue["start"]


def scan(anchor, track, first, margin):
    """The candidates of `anchor` in track[first:] and the position just past
    the last one taken (`first` when none is)."""
    taken, after = [], first
    for k in range(first, len(track)):
        contained, near = pair_test(anchor, track[k], margin)
        if contained or near:
            taken.append(dict(track[k]))
            after = k + 1
        # The track is read in order of start: past the anchor's end and out
        # of reach of the margin, nothing later can pair.
        if track[k]["start"] >= anchor["end"] and not near:
            break
    return taken, after


def new_group(anchor, taken, anchor_from_a):
    own, other = [dict(anchor)], taken
    members = own + other
    return {
        "start": min(cue["start"] for cue in members),
        "end": max(cue["end"] for cue in members),
        "original": own if anchor_from_a else other,
        "reference": other if anchor_from_a else own,
    }


def late_join(groups, cue, from_a, margin):
    """Adds `cue` to the last group when it belongs with the last cue of the
    group's other side; the group's span stays as built."""
    if not groups:
        return
    group = groups[-1]
    other = group["reference" if from_a else "original"][-1]
    if belong(cue, other, margin):
        group["original" if from_a else "reference"].append(dict(cue))


def find_intersections(set_a, set_b, margin=DEFAULT_MARGIN):
    groups = []
    i = j = 0
    while i < len(set_a) and j < len(set_b):
        a, b = set_a[i], set_b[j]
        if belong(a, b, margin):
            if length(a) < length(b):
                taken, i = scan(b, set_a, i, margin)
                groups.append(new_group(b, taken, anchor_from_a=False))
                j += 1
            else:
                taken, j = scan(a, set_b, j, margin)
                groups.append(new_group(a, taken, anchor_from_a=True))
                i += 1
        elif a["start"] > b["start"]:
            late_join(groups, b, False, margin)
            j += 1
        else:
            late_join(groups, a, True, margin)
            i += 1
    for cue in set_a[i:]:
        late_join(groups, cue, True, margin)
    for cue in set_b[j:]:
        late_join(groups, cue, False, margin)
    return groups


def find_overlapping(records, start_q, end_q, margin=DEFAULT_MARGIN):
    """The records the index returns for a query, by brute force: candidates
    start within the widened span, in order of start, ties as given."""
    lo, hi = start_q - margin, end_q + margin
    range_length = end_q - start_q
    found = []
    for r in sorted(records, key=lambda r: r["start"]):
        if not lo <= r["start"] <= hi:
            continue
        overlap = max(min(r["end"], hi) - max(r["start"], lo), 0)
        if overlap >= MIN_INTERVAL_OVERLAP * length(r) or overlap >= MIN_INTERVAL_OVERLAP * range_length:
            found.append(dict(r))
    return found
