"""Pairing and the index under hostile input: callbacks that change the lists
and dictionaries while they are read, converters that change the module or
look at half-built results, cue dictionaries of every shape, times at the
32-bit limits and tracks of a million cues. None of it may crash; each case
states the answer."""

import gc
import os

import pytest

import pairing_model
from c_vernifier import cue_align
from c_vernifier.cue_align import PyIntervalSearch, find_intersections

pytestmark = pytest.mark.skipif("PAIR_MARGIN" in os.environ, reason="these cases assume the default margin of 1000")

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1


def cue(start, end, text="", original="", nl=0):
    return {"start": start, "end": end, "text": text, "original": original, "nl": nl}


def texts(cues):
    return [c["text"] for c in cues]


class Callback:
    """An int-like value that runs `action` when it is converted."""

    def __init__(self, value, action):
        self.value, self.action = value, action

    def __int__(self):
        self.action()
        return self.value


class CallbackText(str):
    """A text that runs `action` when it is encoded."""

    def __new__(cls, text, action):
        self = super().__new__(cls, text)
        self.action = action
        return self

    def encode(self, *args):
        self.action()
        return str(self).encode(*args)


def read_both(make_a, set_b):
    """Each reader's view of fresh cues from `make_a`: find_intersections
    pairs them with set B, the index is built from them alone."""
    return (
        find_intersections(make_a(), list(set_b)),
        PyIntervalSearch(make_a()).find_overlapping_intervals(-(10**6), 10**6),
    )


# ------------------------------------------------ lists changed while read


def test_clearing_the_list_ends_the_walk_after_the_cue_being_read():
    # The cue being read is finished (the reader holds it); nothing after it
    # is read, and the cues read so far are paired.
    def make():
        set_a = [cue(0, 1000, "a0"), None, cue(9000, 9500, "never read")]
        set_a[1] = cue(2000, 3000, CallbackText("a1", set_a.clear))
        return set_a

    groups, found = read_both(make, [cue(0, 1000, "b0"), cue(2000, 3000, "b1")])
    assert [(texts(g["original"]), texts(g["reference"])) for g in groups] == [(["a0"], ["b0"]), (["a1"], ["b1"])]
    assert texts(found) == ["a0", "a1"]


def test_growing_the_list_extends_the_walk():
    def make():
        set_a = [cue(0, 1000, "a0")]
        set_a[0]["nl"] = Callback(0, lambda: set_a.append(cue(2000, 3000, "appended")))
        return set_a

    groups, found = read_both(make, [cue(0, 1000, "b0"), cue(2000, 3000, "b1")])
    assert [texts(g["original"]) for g in groups] == [["a0"], ["appended"]]
    assert texts(found) == ["a0", "appended"]


def test_second_list_changed_while_the_first_is_read():
    # Set B is read after set A, so it is read as the callback left it.
    set_b = [cue(0, 1000, "b0")]
    set_a = [cue(0, 1000, "a0", nl=Callback(0, set_b.clear))]
    assert find_intersections(set_a, set_b) == []
    set_b = [cue(0, 1000, "b0")]
    set_a = [cue(0, 1000, "a0", nl=Callback(0, lambda: set_b.append(cue(500, 1500, "b1"))))]
    [group] = find_intersections(set_a, set_b)
    assert texts(group["reference"]) == ["b0", "b1"]


@pytest.mark.parametrize("key", ["end", "text", "original", "nl"])
def test_key_deleted_by_an_earlier_field_raises_key_error(key):
    # "start" is read first; its conversion removes a key read later.
    def make():
        item = cue(0, 1000, "a0")
        item["start"] = Callback(0, lambda: item.pop(key))
        return [item]

    for read in (lambda: find_intersections(make(), [cue(0, 1000)]), lambda: PyIntervalSearch(make())):
        with pytest.raises(KeyError) as info:
            read()
        assert info.value.args == (key,)


def test_cues_already_read_keep_the_values_they_had():
    # A later cue's callback rewrites and empties an earlier cue dictionary
    # (one that holds plain values only) and drops its own: every cue is
    # paired and returned as it was when read.
    def make():
        first = cue(0, 1000, "first text", "first original", 1)
        second = cue(2000, 3000, "second", "second", 2)
        set_a = [first, second]

        def vandalise():
            first.update(start=5, text="changed", original="changed")
            first.clear()
            second.clear()
            set_a[:] = [None]

        second["nl"] = Callback(2, vandalise)
        return set_a

    expected = [cue(0, 1000, "first text", "first original", 1), cue(2000, 3000, "second", "second", 2)]
    groups, found = read_both(make, [cue(0, 1000, "b0"), cue(2000, 3000, "b1")])
    assert [g["original"] for g in groups] == [[expected[0]], [expected[1]]]
    assert found == expected


def test_mutable_encode_result_is_read_when_encoded():
    # An encode that returns a bytearray later changed by another callback:
    # the text is the content at the time it was encoded.
    kept = bytearray(b"before")

    class Keeping(str):
        def encode(self, *args):
            return kept

    def make():
        kept[:] = b"before"
        return [cue(0, 1000, Keeping("x")), cue(2000, 3000, "a1", nl=Callback(0, lambda: kept.__setitem__(0, 0x42)))]

    groups, found = read_both(make, [cue(0, 1000), cue(2000, 3000)])
    assert groups[0]["original"][0]["text"] == "before" and found[0]["text"] == "before"


# ------------------------------------- every shape of cue reads the same


class IntSub(int):
    pass


class StrSub(str):
    pass


def fresh_key(name):
    return "".join(list(name))  # equal to the key, but not the same object


SHAPES = {
    "result-ordered plain": lambda c: dict(c),
    "other key order": lambda c: {k: c[k] for k in ("nl", "original", "text", "end", "start")},
    "extra key": lambda c: {**c, "extra": object()},
    "keys not interned": lambda c: {fresh_key(k): v for k, v in c.items()},
    "int subclasses": lambda c: {**c, "start": IntSub(c["start"]), "nl": True},
    "floats": lambda c: {**c, "end": c["end"] + 0.75},
    "str subclasses": lambda c: {**c, "text": StrSub(c["text"])},
    "times beyond one digit": lambda c: {**c, "start": c["start"] + 2**30, "end": c["end"] + 2**30},
    "dict subclass": lambda c: type("Cue", (dict,), {})(c),
}


@pytest.mark.parametrize("shape", SHAPES.values(), ids=SHAPES.keys())
def test_every_shape_of_cue_pairs_and_indexes_alike(shape):
    # Half of the cues take the shape, mixed with plain ones; results are
    # compared with the model on the plain values.
    plain_a = [cue(k * 700, k * 700 + 400 + 300 * (k % 5), f"a{k}", "ö" * (k % 3), k % 4) for k in range(60)]
    plain_b = [cue(k * 650 + 90, k * 650 + 700 + 200 * (k % 3), f"b{k}", "", -k) for k in range(64)]

    def shaped(track):
        return [shape(c) if k % 2 else c for k, c in enumerate(track)]

    def as_read(item):
        return {
            "start": int(item["start"]),
            "end": int(item["end"]),
            "text": str(item["text"]),
            "original": str(item["original"]),
            "nl": int(item["nl"]),
        }

    model_a, model_b = [as_read(c) for c in shaped(plain_a)], [as_read(c) for c in shaped(plain_b)]
    groups = find_intersections(shaped(plain_a), shaped(plain_b))
    assert groups == pairing_model.find_intersections(model_a, model_b)
    assert all(
        type(c["text"]) is str and type(c["start"]) is int for g in groups for c in g["original"] + g["reference"]
    )
    index = PyIntervalSearch(shaped(plain_a))
    for start_q, end_q in ((0, 5000), (20000, 21000), (2**30, 2**30 + 9000)):
        assert index.find_overlapping_intervals(start_q, end_q) == pairing_model.find_overlapping(
            model_a, start_q, end_q
        )


# ---------------------------------------- converters that change the module


@pytest.fixture
def restore_converters():
    saved = cue_align.match_to_dict, cue_align.interval_to_dict
    yield
    cue_align.match_to_dict, cue_align.interval_to_dict = saved


THREE_GROUPS = (
    [cue(0, 1000, "a0"), cue(5000, 6000, "a1"), cue(9000, 9500, "a2")],
    [cue(0, 1000, "b0"), cue(5000, 6000, "b1"), cue(9000, 9500, "b2")],
)


def test_converter_rebinding_itself_applies_from_the_next_lookup(restore_converters):
    # The names are looked up per group and per cue: a converter that puts the
    # module's own function back affects exactly the lookups after its call.
    own_match, own_interval = cue_align.match_to_dict, cue_align.interval_to_dict

    def match_once(group):
        cue_align.match_to_dict = own_match
        return ("replaced", group["start"])

    def interval_once(record):
        cue_align.interval_to_dict = own_interval
        return ("replaced", record["text"])

    cue_align.match_to_dict = match_once
    plain = pairing_model.find_intersections(*THREE_GROUPS)
    assert find_intersections(*THREE_GROUPS) == [("replaced", 0)] + plain[1:]
    cue_align.interval_to_dict = interval_once
    first, *rest = find_intersections(*THREE_GROUPS)
    assert first["original"] == [("replaced", b"a0")] and first["reference"] == plain[0]["reference"]
    assert rest == plain[1:]
    cue_align.interval_to_dict = interval_once
    found = PyIntervalSearch(THREE_GROUPS[0]).find_overlapping_intervals(0, 10000)
    assert found == [("replaced", b"a0")] + THREE_GROUPS[0][1:]


def test_converter_swapping_the_other_converter(restore_converters):
    # interval_to_dict, called for the first group's first cue, replaces
    # match_to_dict: the next groups go to the replacement with bytes texts.
    own_interval = cue_align.interval_to_dict

    def interval_swapping(record):
        cue_align.interval_to_dict = own_interval
        cue_align.match_to_dict = lambda group: texts(group["original"])
        return own_interval(record)

    cue_align.interval_to_dict = interval_swapping
    first, *rest = find_intersections(*THREE_GROUPS)
    assert first == pairing_model.find_intersections(*THREE_GROUPS)[0]
    assert rest == [[b"a1"], [b"a2"]]


def test_converter_looking_at_half_built_results(restore_converters):
    # A converter can reach every object the collector tracks, including the
    # lists and dictionaries of the result being built: it finds no list
    # with empty slots, and what it changes does not break the call.
    own_interval = cue_align.interval_to_dict
    set_a = [cue(0, 1000, "pry a0"), cue(5000, 6000, "pry a1"), cue(9000, 9500, "pry a2")]
    set_b = [cue(0, 1000, "pry b0"), cue(5000, 6000, "pry b1"), cue(9000, 9500, "pry b2")]

    def ours(obj):
        members = obj.get("original")
        return type(members) is list and any(type(c) is dict and str(c.get("text")).startswith("pry") for c in members)

    def prying(record):
        for obj in gc.get_objects():
            if type(obj) is list:
                obj[:]  # reads every slot
            elif type(obj) is dict and ours(obj):
                obj.clear()
        return own_interval(record)

    cue_align.interval_to_dict = prying
    groups = find_intersections(set_a, set_b)
    assert len(groups) == 3 and all(type(g) is dict for g in groups)
    found = PyIntervalSearch(set_a).find_overlapping_intervals(0, 10000)
    assert found == set_a


def test_converter_querying_the_same_index_midway(restore_converters):
    # The query in progress is not disturbed by queries the converter makes
    # on the same index, with the module's own function or with itself.
    own_interval = cue_align.interval_to_dict
    track = [cue(0, 1000, "q0"), cue(5000, 6000, "q1"), cue(9000, 9500, "q2")]
    index = PyIntervalSearch(track)
    inner = []

    def reentering(record):
        cue_align.interval_to_dict = own_interval
        inner.append(index.find_overlapping_intervals(9000, 9500))
        inner.append(index.find_overlapping_intervals(-(10**6), 10**6))
        cue_align.interval_to_dict = reentering
        return record["text"]

    cue_align.interval_to_dict = reentering
    assert index.find_overlapping_intervals(0, 10000) == [b"q0", b"q1", b"q2"]
    assert inner == [[track[2]], track] * 3
    cue_align.interval_to_dict = own_interval
    assert index.find_overlapping_intervals(0, 10000) == track


def test_converter_failing_midway_leaves_nothing_half_done(restore_converters):
    calls = []

    def failing(record):
        calls.append(record["text"])
        if len(calls) == 4:
            raise LookupError("converter failed")
        return record["text"]

    cue_align.interval_to_dict = failing
    with pytest.raises(LookupError, match="converter failed"):
        find_intersections(*THREE_GROUPS)
    assert calls == [b"a0", b"b0", b"a1", b"b1"]
    # The next call starts afresh.
    cue_align.interval_to_dict = lambda record: record["nl"]
    assert find_intersections(*THREE_GROUPS)[2]["reference"] == [0]


# ------------------------------------------------------ 32-bit limit times

LIMIT_CASES = [
    pytest.param(
        [(INT32_MIN, INT32_MAX)],
        [(INT32_MIN, INT32_MIN), (0, 0), (INT32_MAX, INT32_MAX)],
        id="whole-range-holds-both-ends",
    ),
    pytest.param([(INT32_MIN, INT32_MIN + 500)], [(INT32_MAX - 500, INT32_MAX)], id="opposite-ends"),
    pytest.param([(INT32_MAX, INT32_MIN)], [(INT32_MAX, INT32_MAX), (INT32_MIN, INT32_MIN)], id="most-negative-length"),
    pytest.param([(INT32_MIN, INT32_MAX), (INT32_MIN, INT32_MAX)], [(INT32_MIN, INT32_MAX)], id="equal-longest-cues"),
    pytest.param(
        [(INT32_MAX - 999, INT32_MAX), (INT32_MAX, INT32_MAX)], [(INT32_MAX - 1000, INT32_MAX)], id="margin-at-the-top"
    ),
]


@pytest.mark.parametrize("spans_a,spans_b", LIMIT_CASES)
def test_pairing_at_the_32_bit_limits_matches_the_model(spans_a, spans_b):
    set_a = [cue(s, e, f"a{k}") for k, (s, e) in enumerate(spans_a)]
    set_b = [cue(s, e, f"b{k}") for k, (s, e) in enumerate(spans_b)]
    assert find_intersections(set_a, set_b) == pairing_model.find_intersections(set_a, set_b)
    assert find_intersections(set_b, set_a) == pairing_model.find_intersections(set_b, set_a)


@pytest.mark.parametrize(
    "start_q,end_q", [(INT32_MIN, INT32_MAX), (INT32_MAX, INT32_MIN), (INT32_MIN, INT32_MIN), (INT32_MAX, INT32_MAX)]
)
def test_index_at_the_32_bit_limits_matches_the_model(start_q, end_q):
    track = [
        cue(s, e, f"r{k}")
        for k, (s, e) in enumerate(
            [(INT32_MIN, INT32_MIN), (INT32_MIN, INT32_MAX), (-1, 1), (INT32_MAX - 1000, INT32_MAX), (INT32_MAX, 0)]
        )
    ]
    expected = pairing_model.find_overlapping(track, start_q, end_q)
    assert PyIntervalSearch(track).find_overlapping_intervals(start_q, end_q) == expected


# ---------------------------------------------------------- huge tracks

MILLION = 1_000_000


def test_million_cue_tracks():
    # A million cues in each list, all read; the walk is one pass. The cue
    # dictionaries are shared (the list repeats them) to keep memory small;
    # the extra key keeps them off the copying path for plain cues.
    early = {**cue(0, 10, "early"), "extra": 1}
    late = {**cue(10**9, 10**9 + 10, "late"), "extra": 1}
    set_a = [early] * MILLION
    assert find_intersections(set_a, [late] * MILLION) == []
    # Every cue of set A pairs with the one anchor; its scan stops at once.
    [group] = find_intersections([cue(0, 10**8, "anchor")], [cue(0, 10)] + [late] * (MILLION - 1))
    assert texts(group["reference"]) == [""]
    # The index over a million cues answers from the right place.
    blocks = [cue(k * 10**4, k * 10**4 + 10, f"block {k}") for k in range(1000)]
    index = PyIntervalSearch([c for c in blocks for _ in range(MILLION // 1000)])
    found = index.find_overlapping_intervals(500 * 10**4, 500 * 10**4 + 10)
    assert len(found) == MILLION // 1000 and {c["text"] for c in found} == {"block 500"}
