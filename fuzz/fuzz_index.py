"""PyIntervalSearch over random tracks, queried with random spans, against
the brute-force model; and with random Python objects for the track and the
query, which must be refused with an ordinary exception."""

import harness_setup
from c_vernifier.cue_align import PyIntervalSearch
from harness_setup import EXPECTED_ERRORS, FuzzedData, pairing_model
from harness_setup import random_objects as ro


def well_formed(fdp):
    track = ro.track(fdp, fdp.ConsumeBool())
    index = PyIntervalSearch(track)
    for _ in range(fdp.ConsumeIntInRange(1, 4)):
        near_limits = fdp.ConsumeBool()
        start_q, end_q = ro.time(fdp, near_limits), ro.time(fdp, near_limits)
        got = index.find_overlapping_intervals(start_q, end_q)
        expected = pairing_model.find_overlapping(track, start_q, end_q)
        if got != expected:
            raise AssertionError(f"query ({start_q}, {end_q}) differs from the model\n{track!r}\n{got!r}\n{expected!r}")


def malformed(fdp):
    track = ro.track(fdp, False)
    if fdp.ConsumeBool() and track:
        ro.spoil(fdp, fdp.PickValueInList(track))
    elif fdp.ConsumeBool():
        track = ro.odd_value(fdp)
    held = [track] + (list(track) if type(track) is list else [])
    before = ro.refcounts(held)
    try:
        index = PyIntervalSearch(track)
        index.find_overlapping_intervals(
            ro.odd_value(fdp) if fdp.ConsumeBool() else 0, ro.odd_value(fdp) if fdp.ConsumeBool() else 5000
        )
    except EXPECTED_ERRORS:
        pass
    index = None
    if ro.refcounts(held) != before:
        raise AssertionError(f"PyIntervalSearch changed reference counts for {track!r}")


def test_one_input(data):
    fdp = FuzzedData(data)
    (well_formed if fdp.ConsumeBool() else malformed)(fdp)


if __name__ == "__main__":
    harness_setup.run(test_one_input)
