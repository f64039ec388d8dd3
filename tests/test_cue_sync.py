"""c_vernifier.cue_sync: pairing by overlap and the time map between tracks."""

import inspect
import math
import random

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from c_vernifier import cue_sync

# ---- overlap_groups: a pure-Python model of the rule ------------------------


def belong_together(x, y, min_share):
    shorter = min(x[1] - x[0], y[1] - y[0])
    overlap = min(x[1], y[1]) - max(x[0], y[0])
    if shorter > 0:
        return overlap > 0 and overlap >= min_share * shorter
    point, other = (x, y) if x[1] == x[0] else (y, x)
    if other[1] == other[0]:
        return point[0] == other[0]
    return other[0] <= point[0] < other[1]


def model_groups(a, b, min_share=cue_sync.DEFAULT_MIN_SHARE):
    """Connected components over all pairs, the slow way."""
    parent = list(range(len(a) + len(b)))

    def root(k):
        while parent[k] != k:
            k = parent[k]
        return k

    paired = set()
    for i, x in enumerate(a):
        for j, y in enumerate(b):
            if belong_together(x, y, min_share):
                paired |= {i, len(a) + j}
                parent[root(i)] = root(len(a) + j)
    members = {}
    for node in sorted(paired):
        members.setdefault(root(node), []).append(node)
    groups = []
    for nodes in members.values():
        ga = [n for n in nodes if n < len(a)]
        gb = [n - len(a) for n in nodes if n >= len(a)]
        first = min([a[k][0] for k in ga] + [b[k][0] for k in gb])
        groups.append((first, min(nodes), (ga, gb)))
    return [g for _, _, g in sorted(groups)]


spans = st.lists(
    st.tuples(st.integers(0, 20_000), st.integers(0, 4_000)).map(lambda p: (p[0], p[0] + p[1])), max_size=25
)


@settings(max_examples=300, deadline=None)
@given(spans, spans, st.sampled_from([cue_sync.DEFAULT_MIN_SHARE, 0.01, 0.5, 1.0]))
def test_overlap_groups_match_the_model(a, b, min_share):
    assert cue_sync.overlap_groups(a, b, min_share) == model_groups(a, b, min_share)


@pytest.mark.parametrize(
    "a,b,groups",
    [
        # The lines of the issue: 3.2 s of overlap, starts and ends 1.1 s apart.
        ([(185_056, 189_345)], [(186_167, 190_417)], [([0], [0])]),
        ([(0, 4000)], [(0, 1800), (2100, 4000)], [([0], [0, 1])]),
        ([(0, 2000), (2000, 4000)], [(500, 2900), (3000, 3900)], [([0, 1], [0, 1])]),
        ([(0, 1000)], [(1000, 2000)], []),
        ([(1000, 1000)], [(0, 1000), (1000, 2000)], [([0], [1])]),
        ([], [(0, 1000)], []),
    ],
    ids=["one-to-one", "one-to-two", "chain", "touching", "zero-length", "empty"],
)
def test_overlap_groups_cases(a, b, groups):
    assert cue_sync.overlap_groups(a, b) == groups


def test_overlap_groups_take_any_iterable_of_pairs():
    a = iter([[0, 1000], (5000, 6000)])
    assert cue_sync.overlap_groups(a, ((100, 900),)) == [([0], [0])]


@pytest.mark.parametrize(
    "call,error,message",
    [
        (
            lambda: cue_sync.overlap_groups([(0, 1)], [(0, 1)], 0.0),
            ValueError,
            r"min_share must be in \(0, 1\], got 0.0",
        ),
        (lambda: cue_sync.overlap_groups([(0, 1)], [(0, 1)], 1.5), ValueError, r"min_share must be in \(0, 1\]"),
        (lambda: cue_sync.overlap_groups([(0, 1)], [(0, 1)], math.nan), ValueError, r"min_share must be in \(0, 1\]"),
        (lambda: cue_sync.overlap_groups([(0, 1)], [(0, 1)], "0.5"), TypeError, "min_share must be a float, not str"),
        (
            lambda: cue_sync.overlap_groups([(0, 1)], [(5, 1)]),
            ValueError,
            r"b\[0\] ends before it starts \(5 to 1 ms\)",
        ),
        (
            lambda: cue_sync.overlap_groups([(0, 1.5)], []),
            TypeError,
            r"a\[0\]: times must be int milliseconds, not float",
        ),
        (lambda: cue_sync.overlap_groups([(True, 2)], []), TypeError, "times must be int milliseconds, not bool"),
        (lambda: cue_sync.overlap_groups([(0, 1, 2)], []), TypeError, r"a\[0\] must be a \(start_ms, end_ms\) pair"),
        (lambda: cue_sync.overlap_groups([5], []), TypeError, r"a\[0\] must be a \(start_ms, end_ms\) pair, not int"),
        (lambda: cue_sync.overlap_groups("ab", []), TypeError, "a must be a sequence of .* pairs, not str"),
        (lambda: cue_sync.overlap_groups({}, []), TypeError, "a must be a sequence of .* pairs, not dict"),
        (lambda: cue_sync.overlap_groups(None, []), TypeError, "a must be a sequence of .* pairs, not NoneType"),
        (lambda: cue_sync.overlap_groups([(0, 10**30)], []), ValueError, r"a\[0\]: time .* is out of range"),
        (lambda: cue_sync.overlap_groups([]), TypeError, r"takes at least 2 positional arguments \(1 given\)"),
        (lambda: cue_sync.sync_map([], [(0, 1)]), ValueError, "reference: the track has no cues"),
        (lambda: cue_sync.sync_map([(0, 1)], []), ValueError, "target: the track has no cues"),
        (
            lambda: cue_sync.sync_map([(0, 1)], [(0, 1)], True),
            TypeError,
            r"takes exactly 2 positional arguments \(3 given\)",
        ),
        (lambda: cue_sync.sync_map([(0, 1)], [(0, 1)], cuts=1), TypeError, "cuts must be a bool, not int"),
        (lambda: cue_sync.sync_map([(0, 1)], [(0, 1)], fps=True), TypeError, "unexpected keyword argument 'fps'"),
        (lambda: cue_sync.sync_map([(2, 1)], [(0, 1)]), ValueError, r"reference\[0\] ends before it starts"),
    ],
)
def test_bad_arguments_are_refused_clearly(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_signatures_show_the_defaults():
    assert str(inspect.signature(cue_sync.overlap_groups)).startswith(
        f"(a: 'Iterable[tuple[int, int]]', b: 'Iterable[tuple[int, int]]', min_share: 'float' = {cue_sync.DEFAULT_MIN_SHARE}"
    )
    parameters = inspect.signature(cue_sync.sync_map).parameters
    assert [(p.kind.name, p.default) for p in parameters.values()][2:] == [("KEYWORD_ONLY", True)] * 2
    assert 0 < cue_sync.DEFAULT_MIN_SHARE <= 1 and 0 < cue_sync.DEFAULT_MIN_SCORE < 1


# ---- sync_map ----------------------------------------------------------------


def dialogue(seed, count=250):
    """Lines of 1-7 s in scenes, like a film's dialogue."""
    rng = random.Random(seed)
    cues, t = [], 30_000
    while len(cues) < count:
        for _ in range(rng.randint(3, 20)):
            length = rng.randint(1000, 7000)
            cues.append((t, t + length))
            t += length + rng.randint(100, 2500)
        t += rng.randint(4000, 40_000)
    return cues[:count]


def roughen(cues, seed):
    """Some lines dropped, the rest jittered by up to 150 ms."""
    rng = random.Random(seed)
    kept = [c for c in cues if rng.random() > 0.1]
    return [(s + rng.randint(-150, 150), e + rng.randint(-150, 150)) for s, e in kept]


def mapped(segments, t):
    for start, end, ratio, offset in segments:
        if (start is None or t >= start) and (end is None or t < end):
            return t * ratio + offset
    raise AssertionError(f"no segment holds {t}")


def assert_well_formed(segments, score):
    assert 0.0 <= score <= 1.0
    assert segments[0][0] is None and segments[-1][1] is None
    for before, after in zip(segments, segments[1:]):
        assert before[1] == after[0] is not None


def test_constant_offset_is_found():
    reference = dialogue(1)
    target = roughen([(s + 12_345, e + 12_345) for s, e in reference], 2)
    segments, score = cue_sync.sync_map(reference, target)
    assert_well_formed(segments, score)
    assert len(segments) == 1
    assert segments[0][2] == 1.0 and abs(segments[0][3] + 12_345) <= 60
    assert score > 0.9


@pytest.mark.parametrize("fps_from,fps_to", [(25.0, 24000 / 1001), (24000 / 1001, 25.0), (24.0, 30000 / 1001)])
def test_framerate_change_is_found(fps_from, fps_to):
    reference = dialogue(3)
    ratio = fps_from / fps_to
    target = roughen([(round(s * ratio + 4000), round(e * ratio + 4000)) for s, e in reference], 4)
    segments, score = cue_sync.sync_map(reference, target)
    assert_well_formed(segments, score)
    (_, _, found, offset), *rest = segments
    assert not rest and abs(found - 1 / ratio) < 1e-5
    # Every target line lands within 100 ms of where its time truly maps.
    errors = [abs(mapped(segments, t) - (t - 4000) / ratio) for t, _ in target]
    assert max(errors) <= 100
    segments, _ = cue_sync.sync_map(reference, target, framerate=False)
    assert segments[0][2] == 1.0


def test_cuts_are_found_and_none_is_invented():
    reference = dialogue(5, 400)
    # A stretch of 40 s removed a third of the way in, 25 s inserted at two thirds.
    first, second = reference[130][1] + 500, reference[270][1] + 500
    target = []
    for s, e in reference:
        if s >= first and s < first + 40_000:
            continue
        shift = 2000 + (-40_000 if s >= first else 0) + (25_000 if s >= second else 0)
        target.append((s + shift, e + shift))
    target = roughen(target, 6)
    segments, score = cue_sync.sync_map(reference, target)
    assert_well_formed(segments, score)
    assert [round(offset / 1000) for _, _, _, offset in segments] == [-2, 38, 13]
    assert score > 0.9
    segments, _ = cue_sync.sync_map(reference, target, cuts=False)
    assert len(segments) == 1
    # Without cuts in the target, none is found.
    segments, _ = cue_sync.sync_map(reference, roughen(reference, 7))
    assert len(segments) == 1 and abs(segments[0][3]) <= 60


def test_unrelated_tracks_score_below_the_refusal_level():
    segments, score = cue_sync.sync_map(dialogue(8, 300), dialogue(9, 300))
    assert_well_formed(segments, score)
    assert score < cue_sync.DEFAULT_MIN_SCORE


def test_lone_and_zero_length_cues_give_a_map():
    segments, score = cue_sync.sync_map([(0, 0)], [(5, 5)])
    assert_well_formed(segments, score)
    assert score == 0.0
    segments, score = cue_sync.sync_map([(1000, 3000)], [(1500, 3500)], framerate=False)
    assert_well_formed(segments, score)
    assert score == 1.0


@settings(max_examples=60, deadline=None)
@given(
    st.lists(
        st.tuples(st.integers(-5000, 400_000), st.integers(0, 8000)).map(lambda p: (p[0], p[0] + p[1])),
        min_size=1,
        max_size=60,
    ),
    st.lists(
        st.tuples(st.integers(-5000, 400_000), st.integers(0, 8000)).map(lambda p: (p[0], p[0] + p[1])),
        min_size=1,
        max_size=60,
    ),
    st.booleans(),
    st.booleans(),
)
def test_any_tracks_give_a_well_formed_map(reference, target, cuts, framerate):
    segments, score = cue_sync.sync_map(reference, target, cuts=cuts, framerate=framerate)
    assert_well_formed(segments, score)
    assert all(ratio > 0 and math.isfinite(offset) for _, _, ratio, offset in segments)
