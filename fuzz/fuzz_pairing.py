"""find_intersections, interval_to_dict and match_to_dict with random tracks
(which must pair exactly as the Python model does) and with random Python
objects (which must be refused with an ordinary exception and leak nothing)."""

import harness_setup
from c_vernifier import cue_align
from harness_setup import EXPECTED_ERRORS, FuzzedData, pairing_model
from harness_setup import random_objects as ro


def well_formed(fdp):
    near_limits = fdp.ConsumeBool()
    set_a, set_b = ro.track(fdp, near_limits), ro.track(fdp, near_limits)
    held = set_a + set_b + [set_a, set_b]
    before = ro.refcounts(held)
    got = cue_align.find_intersections(set_a, set_b)
    expected = pairing_model.find_intersections(set_a, set_b)
    if got != expected:
        raise AssertionError(f"pairing differs from the model\n{set_a!r}\n{set_b!r}\n{got!r}\n{expected!r}")
    del got
    if ro.refcounts(held) != before:
        raise AssertionError("find_intersections changed the reference counts of its input")


def record(cue):
    return {**cue, "text": cue["text"].encode(), "original": cue["original"].encode()}


def record_forms(fdp):
    """interval_to_dict and match_to_dict take the bytes form back to str."""
    group_cues = [record(c) for c in ro.track(fdp, fdp.ConsumeBool())]
    half = len(group_cues) // 2
    group = {
        "start": ro.time(fdp, False),
        "end": ro.time(fdp, False),
        "original": group_cues[:half],
        "reference": group_cues[half:],
    }

    def as_str(r):
        return {**r, "text": r["text"].decode(), "original": r["original"].decode()}

    expected = {
        **group,
        "original": [as_str(r) for r in group["original"]],
        "reference": [as_str(r) for r in group["reference"]],
    }
    if cue_align.match_to_dict(group) != expected:
        raise AssertionError(f"match_to_dict differs for {group!r}")
    for r in group_cues:
        if cue_align.interval_to_dict(r) != as_str(r):
            raise AssertionError(f"interval_to_dict differs for {r!r}")


def malformed(fdp):
    near_limits = fdp.ConsumeBool()
    set_a, set_b = ro.track(fdp, near_limits), ro.track(fdp, near_limits)
    which = fdp.ConsumeIntInRange(0, 4)
    args = [set_a, set_b]
    if which == 0:
        args[fdp.ConsumeIntInRange(0, 1)] = ro.odd_value(fdp)
    elif which == 1 and set_a + set_b:
        ro.spoil(fdp, fdp.PickValueInList(set_a + set_b))
    elif which == 2:
        fdp.PickValueInList(args).append(ro.odd_value(fdp))
    target = fdp.PickValueInList([cue_align.find_intersections, cue_align.interval_to_dict, cue_align.match_to_dict])
    if target is not cue_align.find_intersections:
        args = [ro.odd_value(fdp) if which else record(set_a[0]) if set_a else {}]
    held = list(args) + set_a + set_b
    before = ro.refcounts(held)
    try:
        target(*args)
    except EXPECTED_ERRORS:
        pass
    if ro.refcounts(held) != before:
        raise AssertionError(f"{target.__name__} changed reference counts for {args!r}")


def test_one_input(data):
    fdp = FuzzedData(data)
    [well_formed, record_forms, malformed][fdp.ConsumeIntInRange(0, 2)](fdp)


if __name__ == "__main__":
    harness_setup.run(test_one_input)
