"""Conversions between Python objects and cue records: the cue dictionaries
read by find_intersections and PyIntervalSearch, the record and group
mappings read by interval_to_dict and match_to_dict, the dictionaries handed
back, and the lookup of interval_to_dict / match_to_dict by name at call time."""

import builtins
import collections.abc
import decimal
import importlib
import os
import sys
import types
import warnings

import pytest

from c_vernifier import cue_align
from c_vernifier.cue_align import PyIntervalSearch, find_intersections, interval_to_dict, match_to_dict

pytestmark = pytest.mark.skipif("PAIR_MARGIN" in os.environ, reason="these cases assume the default margin of 1000")

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1
NON_INT_DEPRECATION = (
    "__int__ returned non-int (type bool).  The ability to return an instance of a strict subclass "
    "of int is deprecated, and may be removed in a future version of Python."
)


def cue(start=0, end=10, text="t", original="o", nl=0, **extra):
    return {"start": start, "end": end, "text": text, "original": original, "nl": nl, **extra}


def record(start=0, end=10, text=b"t", original=b"o", nl=0):
    return {"start": start, "end": end, "text": text, "original": original, "nl": nl}


def without(mapping, key):
    return {k: v for k, v in mapping.items() if k != key}


class IntLike:
    """An object with its own integer conversion."""

    def __init__(self, result):
        self.result = result

    def __int__(self):
        if isinstance(self.result, BaseException):
            raise self.result
        return self.result


class Lookup(collections.abc.Mapping):
    """A mapping that is not a dict; `fail` maps keys to the exception their
    lookup raises."""

    def __init__(self, data, fail=None):
        self.data, self.fail = data, fail or {}

    def __getitem__(self, key):
        if key in self.fail:
            raise self.fail[key]
        return self.data[key]

    def __iter__(self):
        return iter(self.data)

    def __len__(self):
        return len(self.data)


class Encoded(str):
    """A str whose encode gives back a fixed object."""

    def __new__(cls, text, result):
        obj = super().__new__(cls, text)
        obj.result = result
        return obj

    def encode(self, *args):
        return self.result


# ----------------------------------------------------------- cue dictionaries

# Every way a cue dictionary is read: as set A, as set B, into the index.
READERS = {
    "set_a": lambda item: find_intersections([item], []),
    "set_b": lambda item: find_intersections([], [item]),
    "index": lambda item: PyIntervalSearch([item]),
}


def read_back(reader, item):
    """The cue as the module stores it, seen through its result form."""
    if reader == "index":
        [found] = PyIntervalSearch([item]).find_overlapping_intervals(INT32_MIN, INT32_MAX)
        return found
    # Identical cues share a start, so they always form a group.
    [group] = find_intersections([item], [item])
    return group["original" if reader == "set_a" else "reference"][0]


CUE_ERRORS = [
    pytest.param({}, KeyError, "'start'", id="empty-dict"),
    pytest.param(without(cue(), "end"), KeyError, "'end'", id="no-end"),
    pytest.param(without(cue(), "text"), KeyError, "'text'", id="no-text"),
    pytest.param(without(cue(), "original"), KeyError, "'original'", id="no-original"),
    pytest.param(without(cue(), "nl"), KeyError, "'nl'", id="no-nl"),
    # Fields are read in order, so the first bad one decides.
    pytest.param({"start": "x"}, TypeError, "an integer is required", id="bad-start-before-missing-keys"),
    pytest.param(
        cue(text=b"x", original=None),
        AttributeError,
        "'bytes' object has no attribute 'encode'",
        id="text-before-original",
    ),
    pytest.param(cue(start="12"), TypeError, "an integer is required", id="digits-as-str"),
    pytest.param(cue(end=None), TypeError, "an integer is required", id="none-end"),
    pytest.param(cue(nl=[1]), TypeError, "an integer is required", id="list-nl"),
    pytest.param(cue(start=2**31), OverflowError, "value too large to convert to int", id="start-2-31"),
    pytest.param(cue(end=-(2**31) - 1), OverflowError, "value too large to convert to int", id="end-below-min"),
    pytest.param(cue(nl=2.0**40), OverflowError, "value too large to convert to int", id="float-too-large"),
    pytest.param(cue(start=2**64), OverflowError, "Python int too large to convert to C long", id="beyond-64-bits"),
    pytest.param(cue(start=IntLike(1.5)), TypeError, "__int__ returned non-int (type float)", id="int-returns-float"),
    pytest.param(cue(start=IntLike(ZeroDivisionError("own"))), ZeroDivisionError, "own", id="int-raises"),
    pytest.param(cue(text=b"x"), AttributeError, "'bytes' object has no attribute 'encode'", id="bytes-text"),
    pytest.param(cue(original=None), AttributeError, "'NoneType' object has no attribute 'encode'", id="none-original"),
    pytest.param(cue(text=Encoded("x", "still str")), TypeError, "expected bytes, str found", id="encode-returns-str"),
    pytest.param(5, TypeError, "'int' object is not subscriptable", id="not-subscriptable"),
    pytest.param([0, 10], TypeError, "list indices must be integers or slices, not str", id="list-item"),
    pytest.param(Lookup(cue(), fail={"end": LookupError("own")}), LookupError, "own", id="mapping-raises-its-own"),
    pytest.param(Lookup(without(cue(), "nl")), KeyError, "'nl'", id="mapping-without-key"),
]


@pytest.mark.parametrize("reader", READERS)
@pytest.mark.parametrize("item,error,message", CUE_ERRORS)
def test_cue_dictionary_errors(reader, item, error, message):
    with pytest.raises(error) as info:
        READERS[reader](item)
    assert type(info.value) is error and str(info.value) == message


@pytest.mark.parametrize("reader", READERS)
def test_lone_surrogate_text_fails_to_encode(reader):
    with pytest.raises(UnicodeEncodeError):
        READERS[reader](cue(text="a\ud800"))


class Defaults(dict):
    def __missing__(self, key):
        return {"end": 40, "original": "default", "nl": 9}[key]


CUE_READINGS = [
    pytest.param(cue(start=1.9, end=-1.9), {"start": 1, "end": -1}, id="floats-truncate"),
    pytest.param(cue(start=True, end=False, nl=True), {"start": 1, "end": 0, "nl": 1}, id="bools"),
    pytest.param(cue(start=decimal.Decimal("7.9"), nl=IntLike(-3)), {"start": 7, "nl": -3}, id="int-conversion"),
    pytest.param(
        cue(start=INT32_MIN, end=INT32_MAX, nl=INT32_MIN),
        {"start": INT32_MIN, "end": INT32_MAX, "nl": INT32_MIN},
        id="limits",
    ),
    pytest.param(
        cue(text="Grüße\x00字幕\U0001f600", original=""),
        {"text": "Grüße\x00字幕\U0001f600", "original": ""},
        id="texts-any-code-point",
    ),
    pytest.param(
        cue(text=Encoded("ignored", bytearray(b"from bytearray")), original=Encoded("x", b"own")),
        {"text": "from bytearray", "original": "own"},
        id="own-encode",
    ),
    pytest.param(cue(extra="ignored", more=None), {"text": "t", "nl": 0}, id="extra-keys-ignored"),
    pytest.param(
        Defaults(start=5, text="x"),
        {"start": 5, "end": 40, "original": "default", "nl": 9},
        id="dict-subclass-item-access",
    ),
    pytest.param(types.MappingProxyType(cue(start=3)), {"start": 3}, id="mapping-proxy"),
]


@pytest.mark.parametrize("reader", READERS)
@pytest.mark.parametrize("item,fields", CUE_READINGS)
def test_cue_dictionary_readings(reader, item, fields):
    found = read_back(reader, item)
    assert list(found) == ["start", "end", "text", "original", "nl"]
    assert {k: found[k] for k in fields} == fields


class IntSubclass(int):
    def __int__(self):
        raise AssertionError("an int subclass is taken by value")


@pytest.mark.parametrize("reader", READERS)
def test_int_values_are_taken_without_conversion(reader):
    assert read_back(reader, cue(start=IntSubclass(4)))["start"] == 4


@pytest.mark.parametrize("reader", READERS)
def test_int_conversion_returning_int_subclass_warns(reader):
    with pytest.warns(DeprecationWarning) as caught:
        assert read_back(reader, cue(nl=IntLike(True)))["nl"] == 1
    assert [str(w.message) for w in caught] == [NON_INT_DEPRECATION] * len(caught)
    with warnings.catch_warnings():
        warnings.simplefilter("error", DeprecationWarning)
        with pytest.raises(DeprecationWarning, match="returned non-int"):
            READERS[reader](cue(nl=IntLike(True)))


def test_reads_keep_no_references():
    text, raw = "".join(["probe ", "text"]), b"".join([b"probe ", b"bytes"])
    good, bad = cue(text=text), cue(start="x")
    items = [good, bad]
    good_record, bad_record = record(text=raw), record(nl="x")
    watched = [text, raw, good, bad, items, good_record, bad_record]
    before = [sys.getrefcount(obj) for obj in watched]
    for _ in range(3):
        for call in (
            lambda: find_intersections(items, []),
            lambda: find_intersections([good], items),
            lambda: PyIntervalSearch(items),
            lambda: interval_to_dict(bad_record),
            lambda: match_to_dict(group([good_record, bad_record])),
        ):
            with pytest.raises(TypeError):
                call()
        find_intersections([good], [good])
        PyIntervalSearch([good]).find_overlapping_intervals(0, 10)
        match_to_dict(group([good_record], [good_record]))
    assert [sys.getrefcount(obj) for obj in watched] == before


# ------------------------------------------------- find_intersections arguments

ListSub = type("ListSub", (list,), {})


@pytest.mark.parametrize(
    "set_a,set_b,error,message",
    [
        ((), [], TypeError, "Argument 'set_a_dicts' has incorrect type (expected list, got tuple)"),
        ([], (), TypeError, "Argument 'set_b_dicts' has incorrect type (expected list, got tuple)"),
        (ListSub(), [], TypeError, "Argument 'set_a_dicts' has incorrect type (expected list, got ListSub)"),
        ([], {}, TypeError, "Argument 'set_b_dicts' has incorrect type (expected list, got dict)"),
        # Both types are checked before any element is read.
        ([{}], (), TypeError, "Argument 'set_b_dicts' has incorrect type (expected list, got tuple)"),
        (None, (), TypeError, "Argument 'set_b_dicts' has incorrect type (expected list, got tuple)"),
        (None, [], TypeError, "'NoneType' object is not iterable"),
        ([], None, TypeError, "'NoneType' object is not iterable"),
        (None, [{}], TypeError, "'NoneType' object is not iterable"),
        ([{}], None, KeyError, "'start'"),
        # The first list is read completely before the second.
        ([cue(), cue(start="x")], [{}], TypeError, "an integer is required"),
        ([cue(), cue()], [cue(), {}], KeyError, "'start'"),
    ],
)
def test_find_intersections_argument_errors(set_a, set_b, error, message):
    with pytest.raises(error) as info:
        find_intersections(set_a, set_b)
    assert type(info.value) is error and str(info.value) == message


def test_find_intersections_walk_follows_list_changes():
    class Clearing(str):
        def encode(self, *args):
            set_a.clear()
            return b"first"

    set_a = [cue(0, 1000, Clearing("first")), cue(5000, 6000, 5), cue(7000, 8000)]
    [group] = find_intersections(set_a, [cue(0, 1000, "b")])
    assert [c["text"] for c in group["original"]] == ["first"]


# ------------------------------------------------------------ interval_to_dict


@pytest.mark.parametrize(
    "given,expected",
    [
        (record(), {"start": 0, "end": 10, "text": "t", "original": "o", "nl": 0}),
        (record(1, 2, b"", b"", -5), {"start": 1, "end": 2, "text": "", "original": "", "nl": -5}),
        (
            record(text="Grüße 字幕".encode(), original=bytearray("é\x00è".encode())),
            {"start": 0, "end": 10, "text": "Grüße 字幕", "original": "é\x00è", "nl": 0},
        ),
        (
            record(start=True, end=decimal.Decimal("9.5"), nl=INT32_MIN),
            {"start": 1, "end": 9, "text": "t", "original": "o", "nl": INT32_MIN},
        ),
        (Lookup(record(start=3)), {"start": 3, "end": 10, "text": "t", "original": "o", "nl": 0}),
    ],
)
def test_interval_to_dict_result_form(given, expected):
    before = dict(given)
    result = interval_to_dict(given)
    assert list(result.items()) == list(expected.items())
    assert dict(given) == before and result is not given


@pytest.mark.parametrize(
    "given,error,message",
    [
        (None, TypeError, "Expected a mapping, got NoneType"),
        (5, TypeError, "Expected a mapping, got int"),
        ([], TypeError, "list indices must be integers or slices, not str"),
        (record(text="t"), TypeError, "expected bytes, str found"),
        (record(original=memoryview(b"o")), TypeError, "expected bytes, memoryview found"),
        (record(start="1"), TypeError, "an integer is required"),
        (record(nl=2**31), OverflowError, "value too large to convert to int"),
        (Lookup(record(), fail={"end": LookupError("own")}), LookupError, "own"),
        # Fields are read in order.
        ({"end": "x", "text": "y"}, ValueError, "No value specified for struct attribute 'start'"),
        ({"start": 1, "end": "x"}, TypeError, "an integer is required"),
    ],
)
def test_interval_to_dict_errors(given, error, message):
    with pytest.raises(error) as info:
        interval_to_dict(given)
    assert type(info.value) is error and str(info.value) == message


@pytest.mark.parametrize("key", ["start", "end", "text", "original", "nl"])
@pytest.mark.parametrize("make", [dict, Lookup], ids=["dict", "mapping"])
def test_interval_to_dict_missing_key(key, make):
    with pytest.raises(ValueError) as info:
        interval_to_dict(make(without(record(), key)))
    assert str(info.value) == f"No value specified for struct attribute '{key}'"
    assert type(info.value.__context__) is KeyError


def test_interval_to_dict_refuses_invalid_utf8_and_its_own_result():
    with pytest.raises(UnicodeDecodeError):
        interval_to_dict(record(text=b"\xff\xfe"))
    with pytest.raises(UnicodeDecodeError):
        interval_to_dict(record(original=b"ok", text=b"ok\xc3"))
    with pytest.raises(TypeError, match="expected bytes, str found"):
        interval_to_dict(interval_to_dict(record()))


# --------------------------------------------------------------- match_to_dict


def group(original=(), reference=(), start=0, end=10):
    return {"start": start, "end": end, "original": original, "reference": reference}


def test_match_to_dict_result_form():
    given = group([record(0, 5, b"a0"), record(5, 10, b"a1")], [record(1, 9, b"b0"), record(2, 3, b"b1")])
    result = match_to_dict(given)
    assert list(result) == ["start", "end", "original", "reference"]
    assert (result["start"], result["end"]) == (0, 10)
    assert result["original"] == [interval_to_dict(r) for r in given["original"]]
    assert result["reference"] == [interval_to_dict(r) for r in given["reference"]]
    assert result["original"] is not given["original"]


@pytest.mark.parametrize(
    "original,reference,sizes",
    [
        ([], [], (0, 0)),
        ((), (), (0, 0)),
        ((record(),), [record(), record()], (1, 2)),
        (iter([record()]), (r for r in [record(), record()]), (1, 2)),
        ({"k": record()}.values(), types.MappingProxyType({}).values(), (1, 0)),
    ],
    ids=["lists", "tuples", "tuple-and-list", "iterators", "views"],
)
def test_match_to_dict_takes_any_iterables(original, reference, sizes):
    result = match_to_dict(group(original, reference, start=True, end=False))
    assert (result["start"], result["end"]) == (1, 0)
    assert [result["original"], result["reference"]] == [[interval_to_dict(record())] * n for n in sizes]
    assert type(result["original"]) is list and type(result["reference"]) is list


def test_match_to_dict_reads_original_before_missing_reference():
    taken = []

    def cues():
        for k in range(2):
            taken.append(k)
            yield record(nl=k)

    with pytest.raises(ValueError) as info:
        match_to_dict({"start": 0, "end": 1, "original": cues()})
    assert str(info.value) == "No value specified for struct attribute 'reference'"
    assert type(info.value.__context__) is KeyError
    assert taken == [0, 1]


@pytest.mark.parametrize(
    "given,error,message",
    [
        (5, TypeError, "Expected a mapping, got int"),
        (None, TypeError, "Expected a mapping, got NoneType"),
        ({}, ValueError, "No value specified for struct attribute 'start'"),
        (without(group(), "end"), ValueError, "No value specified for struct attribute 'end'"),
        (without(group(), "original"), ValueError, "No value specified for struct attribute 'original'"),
        (group(start="0"), TypeError, "an integer is required"),
        (group(end=2**31), OverflowError, "value too large to convert to int"),
        (group(original=None), TypeError, "'NoneType' object is not iterable"),
        (group(reference=5), TypeError, "'int' object is not iterable"),
        (group(original=[record(), 5]), TypeError, "Expected a mapping, got int"),
        (group(reference=[without(record(), "nl")]), ValueError, "No value specified for struct attribute 'nl'"),
        (group(reference=[record(text="str")]), TypeError, "expected bytes, str found"),
        (group(original=(record() if k else 1 / k for k in [1, 0])), ZeroDivisionError, "division by zero"),
        # A result-form cue is no record mapping.
        (group(original=[interval_to_dict(record())]), TypeError, "expected bytes, str found"),
    ],
)
def test_match_to_dict_errors(given, error, message):
    with pytest.raises(error) as info:
        match_to_dict(given)
    assert type(info.value) is error and str(info.value) == message


# ------------------------------------------------------- shapes handed over


def test_group_dictionaries_handed_to_match_to_dict(monkeypatch):
    seen = []
    monkeypatch.setattr(cue_align, "match_to_dict", lambda match: seen.append(match) or len(seen))
    set_a = [cue(0, 4000, "Grüße\x00", "a", INT32_MAX)]
    set_b = [cue(0, 2000, "", "b0", 1), cue(2000, 4000, "b1", "", INT32_MIN)]
    assert find_intersections(set_a, set_b) == [1]
    [match] = seen
    assert list(match) == ["start", "end", "original", "reference"]
    assert (match["start"], match["end"]) == (0, 4000)
    assert match["original"] == [
        {"start": 0, "end": 4000, "text": "Grüße\x00".encode(), "original": b"a", "nl": INT32_MAX}
    ]
    assert match["reference"] == [
        {"start": 0, "end": 2000, "text": b"", "original": b"b0", "nl": 1},
        {"start": 2000, "end": 4000, "text": b"b1", "original": b"", "nl": INT32_MIN},
    ]
    assert all(list(r) == ["start", "end", "text", "original", "nl"] for r in match["original"] + match["reference"])


def test_record_dictionaries_handed_to_interval_to_dict(monkeypatch):
    monkeypatch.setattr(cue_align, "interval_to_dict", lambda interval: interval)
    index = PyIntervalSearch([cue(5, 9, "a\x00b", "é", -1)])
    [found] = index.find_overlapping_intervals(0, 10)
    assert list(found.items()) == [
        ("start", 5),
        ("end", 9),
        ("text", b"a\x00b"),
        ("original", "é".encode()),
        ("nl", -1),
    ]


# ------------------------------------------------------ name lookup at call time


def test_find_intersections_uses_match_to_dict_bound_at_call_time(monkeypatch):
    set_a = [cue(0, 1000, "a0"), cue(5000, 6000, "a1")]
    set_b = [cue(0, 1000, "b0"), cue(5000, 6000, "b1")]
    monkeypatch.setattr(cue_align, "match_to_dict", lambda match: match["original"][0]["text"])
    assert find_intersections(set_a, set_b) == [b"a0", b"a1"]
    monkeypatch.setattr(cue_align, "match_to_dict", lambda match: "again")
    assert find_intersections(set_b, set_a) == ["again", "again"]

    def failing(match):
        raise LookupError("from the replacement")

    monkeypatch.setattr(cue_align, "match_to_dict", failing)
    with pytest.raises(LookupError, match="from the replacement"):
        find_intersections(set_a, set_b)


def test_find_intersections_without_match_to_dict(monkeypatch):
    monkeypatch.delattr(cue_align, "match_to_dict")
    with pytest.raises(NameError) as info:
        find_intersections([cue()], [cue()])
    assert str(info.value) == "name 'match_to_dict' is not defined"
    # No group, no lookup.
    assert find_intersections([cue(0, 10)], [cue(50000, 50010)]) == []
    assert find_intersections(set_b_dicts=[], set_a_dicts=[cue()]) == []
    # The builtins are searched after the module.
    monkeypatch.setattr(builtins, "match_to_dict", lambda match: "builtin", raising=False)
    assert find_intersections([cue()], [cue()]) == ["builtin"]


def test_interval_to_dict_bound_at_call_time_shapes_every_result(monkeypatch):
    monkeypatch.setattr(cue_align, "interval_to_dict", lambda interval: interval["nl"])
    given = group([record(nl=1), record(nl=2)], [record(nl=3)])
    assert match_to_dict(given) == {"start": 0, "end": 10, "original": [1, 2], "reference": [3]}
    assert find_intersections([cue(nl=4)], [cue(nl=5)]) == [{"start": 0, "end": 10, "original": [4], "reference": [5]}]
    index = PyIntervalSearch([cue(0, 10, nl=6), cue(20, 30, nl=7)])
    assert index.find_overlapping_intervals(0, 30) == [6, 7]


def test_missing_interval_to_dict(monkeypatch):
    index = PyIntervalSearch([cue(0, 10)])
    monkeypatch.delattr(cue_align, "interval_to_dict")
    calls = [
        lambda: match_to_dict(group([record()], [])),
        lambda: match_to_dict(group([], [record()])),
        lambda: find_intersections([cue()], [cue()]),
        lambda: index.find_overlapping_intervals(0, 10),
    ]
    for call in calls:
        with pytest.raises(NameError) as info:
            call()
        assert str(info.value) == "name 'interval_to_dict' is not defined"
    # Nothing to convert, nothing looked up.
    assert match_to_dict(group()) == {"start": 0, "end": 10, "original": [], "reference": []}
    assert index.find_overlapping_intervals(50000, 50010) == []
    monkeypatch.setattr(builtins, "interval_to_dict", lambda interval: "builtin", raising=False)
    assert index.find_overlapping_intervals(0, 10) == ["builtin"]


def test_builtins_are_those_of_the_builtins_module_not_of_the_caller(monkeypatch):
    index = PyIntervalSearch([cue(0, 10)])
    monkeypatch.delattr(cue_align, "interval_to_dict")
    caller_builtins = {"interval_to_dict": lambda interval: "caller"}
    with pytest.raises(NameError):
        eval("index.find_overlapping_intervals(0, 10)", {"__builtins__": caller_builtins, "index": index})
    monkeypatch.setattr(builtins, "interval_to_dict", lambda interval: "builtin", raising=False)
    assert eval("index.find_overlapping_intervals(0, 10)", {"__builtins__": caller_builtins, "index": index}) == [
        "builtin"
    ]


def test_interval_to_dict_raising_midway_discards_the_result(monkeypatch):
    def second_fails(interval):
        if interval["nl"] == 1:
            raise ArithmeticError("second record")
        return interval["nl"]

    monkeypatch.setattr(cue_align, "interval_to_dict", second_fails)
    index = PyIntervalSearch([cue(0, 10, nl=0), cue(5000, 5010, nl=1)])
    with pytest.raises(ArithmeticError, match="second record"):
        index.find_overlapping_intervals(0, 5010)
    with pytest.raises(ArithmeticError, match="second record"):
        match_to_dict(group([record(nl=0)], [record(nl=1)]))
    assert index.find_overlapping_intervals(0, 10) == [0]


def test_reimport_keeps_rebound_names(monkeypatch):
    monkeypatch.setattr(cue_align, "match_to_dict", lambda match: "rebound")
    monkeypatch.delitem(sys.modules, "c_vernifier.cue_align")
    again = importlib.import_module("c_vernifier.cue_align")
    assert again is cue_align
    assert again.find_intersections([cue()], [cue()]) == ["rebound"]
