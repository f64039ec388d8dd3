"""find_intersections: the pair test, the intersection search over two tracks,
and the module's public surface. Cases here run with the default margin of
1000; other margins are exercised in child processes (test_cue_align_margin)."""

import os

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import pairing_model
from c_vernifier import cue_align

pytestmark = pytest.mark.skipif("PAIR_MARGIN" in os.environ, reason="these cases assume the default margin of 1000")

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1


def cue(start, end, text="", original="", nl=0):
    return {"start": start, "end": end, "text": text, "original": original, "nl": nl}


def track(prefix, spans):
    """Cues with texts naming their track and position, so a group shows
    exactly which cues it holds."""
    return [cue(s, e, f"{prefix}{k}", f"{prefix}{k}-orig", k) for k, (s, e) in enumerate(spans)]


def groups_by_name(result):
    """Each group as (start, end, texts of original, texts of reference)."""
    return [
        (g["start"], g["end"], [c["text"] for c in g["original"]], [c["text"] for c in g["reference"]]) for g in result
    ]


# ---------------------------------------------------------------- pair test

# One cue per track: they form a group exactly when they pass the pair test.
PAIR_CASES = [
    pytest.param((0, 1000), (0, 1000), True, id="identical"),
    pytest.param((0, 1000), (1000, 2000), True, id="starts-exactly-margin-apart"),
    pytest.param((0, 1000), (1001, 2001), False, id="starts-and-ends-margin-plus-one-apart"),
    pytest.param((0, 1000), (1500, 1900), True, id="ends-900-apart"),
    pytest.param((0, 1000), (2500, 4000), False, id="far-apart"),
    pytest.param((0, 1000), (0, 5000), True, id="same-start-counts-as-contained"),
    pytest.param((0, 9000), (3000, 5000), True, id="contained-beyond-margin"),
    pytest.param((0, 9000), (3000, 9000), True, id="contained-same-end"),
    pytest.param((500, 500), (0, 1000), True, id="zero-length-inside"),
    pytest.param((0, 5000), (3000, 12000), False, id="overlap-without-containment"),
    pytest.param((5000, 4000), (0, 10000), True, id="negative-length-inside"),
    # Differences taken in 32 bits would wrap to 648 and 647 here.
    pytest.param((INT32_MIN, -2147483000), (2147483000, INT32_MAX), False, id="opposite-limits"),
    pytest.param((INT32_MIN, INT32_MAX), (0, 0), True, id="whole-range-contains"),
    pytest.param((INT32_MAX, INT32_MAX), (INT32_MAX - 1000, INT32_MAX - 1000), True, id="at-max"),
]


@pytest.mark.parametrize("first,second,belong", PAIR_CASES)
def test_pair_test_decides_whether_two_cues_form_a_group(first, second, belong):
    # The test is symmetric: either cue may come from either track.
    for a, b in ((first, second), (second, first)):
        result = cue_align.find_intersections([cue(*a)], [cue(*b)])
        assert len(result) == (1 if belong else 0), (a, b)
        if belong:
            group = result[0]
            assert (group["start"], group["end"]) == (min(a[0], b[0]), max(a[1], b[1]))
            assert group["original"] == [cue(*a)] and group["reference"] == [cue(*b)]


# ---------------------------------------------------------- worked examples

# (A spans, B spans, groups as (start, end, original texts, reference texts))
SEARCH_CASES = [
    pytest.param([], [(0, 1000)], [], id="set-a-empty"),
    pytest.param([(0, 1000)], [], [], id="set-b-empty"),
    pytest.param([], [], [], id="both-empty"),
    pytest.param([(0, 1000)], [(0, 1000)], [(0, 1000, ["a0"], ["b0"])], id="identical-cues-anchor-in-set-a"),
    pytest.param([(0, 4000)], [(0, 2000), (2000, 4000)], [(0, 4000, ["a0"], ["b0", "b1"])], id="longer-a-collects-two"),
    pytest.param(
        [(0, 2000), (5000, 7000)],
        [(100, 2100), (5050, 6900)],
        [(0, 2100, ["a0"], ["b0"]), (5000, 7000, ["a1"], ["b1"])],
        id="two-groups-in-order",
    ),
    pytest.param([(0, 1000)], [(1000, 2000)], [(0, 2000, ["a0"], ["b0"])], id="starts-margin-apart"),
    pytest.param([(500, 500)], [(0, 1000)], [(0, 1000, ["a0"], ["b0"])], id="zero-length-joins-longer-b"),
    # 4500-5500 joins late through the last set A cue and does not widen the group.
    pytest.param(
        [(0, 1000), (4000, 5000)],
        [(0, 5000), (4500, 5500)],
        [(0, 5000, ["a0", "a1"], ["b0", "b1"])],
        id="b-anchor-then-late-joiner",
    ),
    pytest.param(
        [(0, 5000), (5200, 5600)],
        [(0, 5000), (9000, 9500)],
        [(0, 5000, ["a0", "a1"], ["b0"])],
        id="a-cue-joins-b-cue-left-out",
    ),
    # An unpaired earlier set A cue advances only i: the identical cues still meet.
    pytest.param(
        [(0, 1000), (10000, 11000)], [(10000, 11000)], [(10000, 11000, ["a1"], ["b0"])], id="earlier-a-advances-only-i"
    ),
    pytest.param(
        [(10000, 11000)], [(0, 1000), (10000, 11000)], [(10000, 11000, ["a0"], ["b1"])], id="earlier-b-advances-only-j"
    ),
    # The scan resumes past its last candidate: 4000-5000 is taken once, and
    # 2000-12000, passed over between candidates, is in no group.
    pytest.param(
        [(0, 10000)],
        [(0, 3000), (2000, 12000), (4000, 5000)],
        [(0, 10000, ["a0"], ["b0", "b2"])],
        id="scan-resumes-past-last-candidate",
    ),
    pytest.param(
        [(0, 10000), (20000, 30000)],
        [(0, 3000), (2000, 12000), (4000, 5000), (20000, 25000)],
        [(0, 10000, ["a0"], ["b0", "b2"]), (20000, 30000, ["a1"], ["b3"])],
        id="next-group-starts-past-last-candidate",
    ),
    # The set B anchor's scan of set A resumes the same way.
    pytest.param(
        [(0, 3000), (2000, 12000), (4000, 5000)],
        [(0, 10000)],
        [(0, 10000, ["a0", "a2"], ["b0"])],
        id="b-anchor-scan-resumes-past-last-candidate",
    ),
    # The scan stops at 6000-6100, which starts past the anchor and is out of
    # reach: 4500-5600 only joins late and does not widen the group.
    pytest.param(
        [(0, 5000)],
        [(100, 200), (6000, 6100), (4500, 5600)],
        [(0, 5000, ["a0"], ["b0", "b2"])],
        id="scan-stops-at-first-far-cue",
    ),
    # 5500-5600 starts past the anchor but its end is in reach: the scan goes on.
    pytest.param(
        [(0, 5000)],
        [(100, 200), (5500, 5600), (4800, 5900)],
        [(0, 5900, ["a0"], ["b0", "b1", "b2"])],
        id="scan-passes-cue-within-margin",
    ),
    pytest.param(
        [(0, 100), (5000, 6000)], [(5000, 6000)], [(5000, 6000, ["a1"], ["b0"])], id="cue-before-first-group-is-dropped"
    ),
    # Late joiners are offered to the last group only, and tested against the
    # last cue of its other side.
    pytest.param(
        [(0, 2000), (5000, 7000), (7500, 7600)],
        [(100, 2100), (5050, 6900)],
        [(0, 2100, ["a0"], ["b0"]), (5000, 7000, ["a1", "a2"], ["b1"])],
        id="leftover-joins-last-group",
    ),
    pytest.param(
        [(0, 2000), (5000, 7000), (9000, 9100)],
        [(100, 2100), (5050, 6900)],
        [(0, 2100, ["a0"], ["b0"]), (5000, 7000, ["a1"], ["b1"])],
        id="leftover-too-far-is-dropped",
    ),
    # The longer cue anchors even when its length does not fit in 32 bits; the
    # group then spans its far-off second candidate.
    pytest.param(
        [(-2147483148, 2147483147)],
        [(-2147483148, -10), (2147483147, INT32_MAX)],
        [(-2147483148, INT32_MAX, ["a0"], ["b0", "b1"])],
        id="anchor-length-beyond-32-bits",
    ),
]


@pytest.mark.parametrize("spans_a,spans_b,expected", SEARCH_CASES)
def test_worked_examples(spans_a, spans_b, expected):
    set_a, set_b = track("a", spans_a), track("b", spans_b)
    result = cue_align.find_intersections(set_a, set_b)
    assert groups_by_name(result) == expected
    assert result == pairing_model.find_intersections(set_a, set_b)


def test_groups_carry_whole_cues_as_new_objects():
    set_a = [cue(0, 4000, "Grüße, 字幕", "a\x00b", -7)]
    set_b = [cue(0, 2000, "", "", INT32_MAX), cue(2000, 4000, "\U0001f600", "x", INT32_MIN)]
    snapshot = [dict(c) for c in set_a + set_b]
    [group] = cue_align.find_intersections(set_a, set_b)
    assert list(group) == ["start", "end", "original", "reference"]
    assert group["original"] == set_a and group["reference"] == set_b
    assert all(list(c) == ["start", "end", "text", "original", "nl"] for c in group["original"] + group["reference"])
    assert group["original"][0] is not set_a[0]
    assert set_a + set_b == snapshot


# ---------------------------------------------------- against the Python model


def times(near_limits):
    if not near_limits:
        # A coarse grid hits equal lengths and distances of exactly the margin;
        # the jitter of one falls on either side of those.
        return st.builds(lambda k, d: 250 * k + d, st.integers(0, 80), st.sampled_from([-1, 0, 0, 1]))
    edges = [INT32_MIN, INT32_MIN + 1000, -1000, 0, 1000, INT32_MAX - 1000, INT32_MAX]
    return st.builds(
        lambda e, d: min(max(e + d, INT32_MIN), INT32_MAX), st.sampled_from(edges), st.integers(-1001, 1001)
    )


def tracks(prefix, near_limits=False):
    span = st.tuples(times(near_limits), times(near_limits))
    if not near_limits:
        span = st.builds(lambda s, n: (s[0], s[0] + n), span, st.integers(-2, 30).map(lambda k: 250 * k))
    return st.tuples(st.lists(span, max_size=8), st.booleans()).map(
        lambda spans_in_order: track(prefix, sorted(spans_in_order[0]) if spans_in_order[1] else spans_in_order[0])
    )


@settings(max_examples=300, derandomize=True, deadline=None)
@given(tracks("a"), tracks("b"))
def test_search_matches_model(set_a, set_b):
    # Tracks out of order are walked as given, like the model does.
    assert cue_align.find_intersections(set_a, set_b) == pairing_model.find_intersections(set_a, set_b)


@settings(max_examples=300, derandomize=True, deadline=None)
@given(tracks("a", near_limits=True), tracks("b", near_limits=True))
def test_search_matches_model_near_32_bit_limits(set_a, set_b):
    assert cue_align.find_intersections(set_a, set_b) == pairing_model.find_intersections(set_a, set_b)


# ----------------------------------------------------------- module surface


def test_module_publishes_exactly_its_names():
    public = {name for name in vars(cue_align) if not name.startswith("__")}
    assert public == {"find_intersections", "interval_to_dict", "match_to_dict", "PyIntervalSearch"}
    assert type(cue_align.__test__) is dict and cue_align.__test__ == {}
    assert cue_align.__doc__ is None


@pytest.mark.parametrize(
    "name,doc",
    [
        ("find_intersections", "\n    Wrapper for the test function to work with Python dictionaries\n    "),
        ("interval_to_dict", "\n    Convert Example struct to a Python dictionary\n    "),
        ("match_to_dict", "\n    Convert Example struct to a Python dictionary\n    "),
    ],
)
def test_function_docstrings(name, doc):
    assert getattr(cue_align, name).__doc__ == doc
