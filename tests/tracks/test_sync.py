"""tracks.sync finds the map of a distorted copy of a track, refuses tracks that do not
match; tracks.pair pairs by overlap or by the described rule, after syncing if asked."""

import random

import pytest

from c_vernifier import cue_align, cue_sync, pairing
from c_vernifier.tracks import SyncRefused, TimeMap, pair, sync

SHARE = cue_sync.DEFAULT_MIN_SHARE


def cue(start, end, text=""):
    return {"start": start, "end": end, "text": text, "original": text, "nl": 1}


def film(seed, count=240):
    """Lines of 0.8-5 s with gaps of 0.1-4 s (now and then a long pause), as dialogue runs."""
    rng = random.Random(seed)
    cues, start = [], rng.randrange(2000, 20000)
    for index in range(count):
        length = rng.randrange(800, 5000)
        cues.append(cue(start, start + length, f"line {index}"))
        start += length + (rng.randrange(100, 4000) if rng.random() > 0.05 else rng.randrange(10000, 40000))
    return cues


def distorted(reference, true_time, seed):
    """A copy of `reference` timed by the inverse of `true_time`, with a tenth of
    its cues dropped and ±100 ms of jitter; each with the time it truly belongs at."""
    rng = random.Random(seed)
    target = []
    for original in reference:
        if rng.random() < 0.1:
            continue
        start = true_time(original["start"]) + rng.randrange(-100, 101)
        end = true_time(original["end"]) + rng.randrange(-100, 101)
        target.append((cue(start, max(start, end), original["text"]), original["start"]))
    target.sort(key=lambda pair: pair[0]["start"])
    return [c for c, _ in target], [t for _, t in target]


def share_within(timemap, target, truth, tolerance_ms):
    near = sum(abs(timemap.map_ms(c["start"]) - t) <= tolerance_ms for c, t in zip(target, truth, strict=True))
    return near / len(target)


FPS_25_TO_23976 = 25 / (24000 / 1001)
CUT_AT = 700_000  # reference time of the cut


@pytest.mark.parametrize(
    "distortion,to_target",
    [
        ("offset", lambda t: t - 7300),  # the target runs 7.3 s early
        ("framerate", lambda t: round(t / FPS_25_TO_23976) + 2100),  # a 25 fps release of a 23.976 one
        ("cut", lambda t: t + 1500 + (45_000 if t >= CUT_AT else 0)),  # a 45 s stretch inserted
    ],
)
@pytest.mark.parametrize("seed", [1, 2])
def test_sync_recovers_the_map_of_a_distorted_copy(distortion, to_target, seed):
    reference = film(seed)
    target, truth = distorted(reference, to_target, seed)
    timemap = sync(reference, target)
    assert share_within(timemap, target, truth, 100) >= 0.9, str(timemap)
    assert 0.8 <= timemap.score <= 1
    assert ("fps" in str(timemap)) == (distortion == "framerate")
    assert [round(c.jump_ms / 1000) for c in timemap.cuts] == ([-45] if distortion == "cut" else [])


def test_sync_without_cuts_or_framerate_keeps_one_piece_of_ratio_one():
    reference = film(3)
    target, truth = distorted(reference, lambda t: t + 4000, 3)
    timemap = sync(reference, target, cuts=False, framerate=False)
    assert len(timemap.segments) == 1 and timemap.ratio == 1.0
    assert share_within(timemap, target, truth, 100) >= 0.9


def test_unrelated_tracks_are_refused_with_their_score():
    reference, other = film(4), film(5, count=120)
    with pytest.raises(SyncRefused) as refused:
        sync(reference, other)
    assert refused.value.score < refused.value.threshold == cue_sync.DEFAULT_MIN_SCORE
    assert f"{refused.value.score:.2f}" in str(refused.value)
    # A threshold of 0 takes any map.
    assert isinstance(sync(reference, other, min_score=0), TimeMap)


@pytest.mark.parametrize("empty", ["reference", "target"])
def test_a_track_without_cues_cannot_be_synced(empty):
    tracks = {"reference": film(6), "target": film(6)}
    tracks[empty] = []
    with pytest.raises(ValueError, match=f"the {empty} has no cues"):
        sync(tracks["reference"], tracks["target"])


def members(result):
    return [(list(a), list(b)) for a, b in result.members]


@pytest.mark.parametrize(
    "a,b,groups,spans",
    [
        # 1:1, overlapping by 3.2 s while starts and ends lie 1.1 s apart
        ([cue(185_056, 189_345)], [cue(186_167, 190_417)], [([0], [0])], [(185_056, 190_417)]),
        # 1:n, one long line against two short ones
        ([cue(0, 4000)], [cue(0, 2000), cue(2000, 4000)], [([0], [0, 1])], [(0, 4000)]),
        # n:m, connected through a line that spans two
        (
            [cue(0, 2000), cue(2000, 4000), cue(9000, 10000)],
            [cue(1000, 3000), cue(3000, 5000)],
            [([0, 1], [0, 1])],
            [(0, 5000)],
        ),
        # none: touching, or brushing by less than the share of the shorter cue
        ([cue(0, 1000), cue(5000, 6000)], [cue(1000, 2000), cue(5900, 9000)], [], []),
        # a cue that ends before it starts counts as a cue of no length
        ([cue(1000, 500)], [cue(0, 2000)], [([0], [0])], [(0, 2000)]),
    ],
    ids=["1:1", "1:n", "n:m", "none", "backwards"],
)
def test_overlap_pairing(a, b, groups, spans):
    result = pair(a, b)
    assert (members(result), result.spans) == (groups, spans)
    grouped_a = {i for g, _ in groups for i in g}
    assert result.unmatched("a") == [i for i in range(len(a)) if i not in grouped_a]


def test_the_share_decides_between_brushing_and_pairing():
    shorter = 3000
    brushing = round(shorter * SHARE) - 50
    a = [cue(0, 10_000), cue(20_000, 30_000)]
    b = [
        cue(10_000 - brushing, 10_000 - brushing + shorter),
        cue(30_000 - brushing - 100, 30_000 - brushing - 100 + shorter),
    ]
    assert members(pair(a, b)) == [([1], [1])]


def test_the_described_rule_is_the_pairing_module():
    a = [cue(0, 10_000), cue(20_000, 21_000)]
    b = [cue(0, 3000), cue(2000, 12_000), cue(4000, 5000)]
    described = pair(a, b, rule="described")
    assert described.groups() == cue_align.find_intersections(a, b) == pairing.pair(a, b).groups()
    assert members(pair(a, b)) == [([0], [0, 1, 2])]
    with pytest.raises(ValueError, match="unknown pairing rule"):
        pair(a, b, rule="margin")


def own_lines(result):
    """Groups that hold a line of A with the same line of B."""
    return sum(
        any(result.track_a[i]["text"] == result.track_b[j]["text"] for i in in_a for j in in_b)
        for in_a, in_b in result.members
    )


def test_pairing_after_sync_holds_the_mapped_cues():
    reference = film(7)
    target, _ = distorted(reference, lambda t: t - 7300, 7)
    assert own_lines(pair(reference, target)) < 0.2 * len(target)  # 7.3 s off: lines meet their neighbours
    synced = pair(reference, target, sync=True)
    assert own_lines(synced) >= 0.95 * len(target)
    assert synced.track_b == sync(reference, target).apply(target)
