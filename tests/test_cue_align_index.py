"""PyIntervalSearch: the overlap index over one track, its construction and
queries, and the properties of the class. In-process cases use the default
margin of 1000; the table with a margin of 10 runs in a child process."""

import copy
import ctypes
import decimal
import gc
import os
import pickle
import weakref

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import pairing_model
from c_vernifier.cue_align import PyIntervalSearch
from conftest import run_python

pytestmark = pytest.mark.skipif("PAIR_MARGIN" in os.environ, reason="these cases assume the default margin of 1000")

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1
REFUSAL = "no default __reduce__ due to non-trivial __cinit__"


def cue(start, end, text="", original="", nl=0):
    return {"start": start, "end": end, "text": text, "original": original, "nl": nl}


def records(spans):
    return [cue(s, e, f"r{k}", f"o{k}", k) for k, (s, e) in enumerate(spans)]


def spans_of(result):
    return [(r["start"], r["end"]) for r in result]


# ------------------------------------------------------------------ queries


def test_worked_table_with_margin_10():
    code = """
        from c_vernifier.cue_align import PyIntervalSearch
        spans = [(35, 90), (40, 41), (45, 52), (66, 74), (69, 200), (70, 70), (71, 72)]
        index = PyIntervalSearch([{"start": s, "end": e, "text": "", "original": "", "nl": 0}
                                  for s, e in spans])
        print([(r["start"], r["end"]) for r in index.find_overlapping_intervals(50, 60)])
    """
    proc = run_python(code, env={"PAIR_MARGIN": "10"})
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "[(40, 41), (45, 52), (66, 74), (70, 70)]"


# (record spans, query, expected spans) with the margin of 1000
QUERY_CASES = [
    pytest.param([], (0, 100), [], id="empty-index"),
    pytest.param([(1500, 1500), (2000, 2000)], (3000, 500), [], id="widened-span-empty"),
    pytest.param(
        [(-1001, -1001), (-1000, -1000), (0, 5), (1000, 1000), (1001, 1001)],
        (0, 0),
        [(-1000, -1000), (0, 5), (1000, 1000)],
        id="point-query-within-margin",
    ),
    pytest.param(
        [(-1000, -900), (1100, 1100), (1101, 1101)],
        (0, 100),
        [(-1000, -900), (1100, 1100)],
        id="starts-at-lo-and-hi-examined",
    ),
    pytest.param([(-1001, 5000)], (0, 100), [], id="starts-before-lo-though-covering"),
    pytest.param([(1090, 5000)], (0, 100), [], id="overlap-under-both-halves"),
    pytest.param(
        [(500, 500), (600, 400)], (0, 100), [(500, 500), (600, 400)], id="zero-and-negative-length-always-pass"
    ),
    pytest.param(
        [(900, 5000), (1000, 1100)], (100, 0), [(900, 5000), (1000, 1100)], id="reversed-query-accepts-every-candidate"
    ),
    pytest.param([(1000, 1200)], (0, 100), [(1000, 1200)], id="outside-query-inside-widened-span"),
    pytest.param([(10000, 12000), (10001, 12003)], (0, 10000), [(10000, 12000)], id="overlap-exactly-half-own-length"),
    pytest.param([(3000, 20000), (3001, 20000)], (0, 4000), [(3000, 20000)], id="overlap-exactly-half-query-length"),
]


@pytest.mark.parametrize("spans,query,expected", QUERY_CASES)
def test_query_edge_cases(spans, query, expected):
    index = PyIntervalSearch(records(spans))
    assert spans_of(index.find_overlapping_intervals(*query)) == expected


def test_equal_starts_come_back_in_given_order_whatever_the_track_order():
    track = records([(300, 400), (100, 200), (100, 150), (0, 50), (100, 120)])
    result = PyIntervalSearch(track).find_overlapping_intervals(0, 400)
    assert [r["text"] for r in result] == ["r3", "r1", "r2", "r4", "r0"]


def test_track_out_of_order_is_answered_exactly():
    code = """
        from c_vernifier.cue_align import PyIntervalSearch
        index = PyIntervalSearch([{"start": 50, "end": 55, "text": "", "original": "", "nl": 0},
                                  {"start": 10, "end": 15, "text": "", "original": "", "nl": 1}])
        print([(r["start"], r["end"]) for r in index.find_overlapping_intervals(10, 15)])
    """
    proc = run_python(code, env={"PAIR_MARGIN": "0"})
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "[(10, 15)]"


# Queries and records at the limits of 32-bit times: lo, hi and the lengths
# leave that range here.
LIMIT_CASES = [
    pytest.param(
        [(INT32_MIN, INT32_MIN + 8)], (INT32_MIN, INT32_MIN + 48), [(INT32_MIN, INT32_MIN + 8)], id="lo-below-min"
    ),
    pytest.param(
        [(INT32_MAX - 647, INT32_MAX)], (INT32_MAX - 647, INT32_MAX), [(INT32_MAX - 647, INT32_MAX)], id="hi-above-max"
    ),
    pytest.param(
        [(INT32_MIN, INT32_MAX), (0, 10)], (INT32_MIN, INT32_MAX), [(INT32_MIN, INT32_MAX), (0, 10)], id="whole-range"
    ),
    # Overlap 1 against half of a record longer than 2**31 and half of a query of 10.
    pytest.param([(-10, INT32_MAX)], (-1019, -1009), [], id="record-length-beyond-32-bits"),
    # Overlap 1 against half of a record of 4001 and half of a query of 2**31.
    pytest.param([(999, 5000)], (INT32_MIN, 0), [], id="query-length-beyond-32-bits"),
    pytest.param([(INT32_MIN, INT32_MIN)], (INT32_MAX, INT32_MIN), [], id="reversed-limits-empty"),
]


@pytest.mark.parametrize("spans,query,expected", LIMIT_CASES)
def test_query_near_32_bit_limits(spans, query, expected):
    index = PyIntervalSearch(records(spans))
    result = index.find_overlapping_intervals(*query)
    assert spans_of(result) == expected
    assert result == pairing_model.find_overlapping(records(spans), *query)


def times():
    return st.one_of(
        st.builds(lambda k, d: 100 * k + d, st.integers(-30, 60), st.sampled_from([-1, 0, 0, 1])),
        st.builds(
            lambda e, d: min(max(e + d, INT32_MIN), INT32_MAX),
            st.sampled_from([INT32_MIN, INT32_MAX]),
            st.integers(-2100, 2100),
        ),
    )


@settings(max_examples=300, derandomize=True, deadline=None)
@given(st.lists(st.tuples(times(), times()), max_size=10), times(), times())
def test_queries_match_model(spans, start_q, end_q):
    track = records(spans)
    index = PyIntervalSearch(track)
    assert index.find_overlapping_intervals(start_q, end_q) == pairing_model.find_overlapping(track, start_q, end_q)


def test_index_holds_its_own_copy_and_results_are_new():
    track = records([(0, 10), (20, 30)])
    index = PyIntervalSearch(track)
    track[0]["start"] = 5000
    track.append(cue(40, 50))
    first = index.find_overlapping_intervals(0, 30)
    first[0]["text"] = "changed"
    first.clear()
    assert spans_of(index.find_overlapping_intervals(0, 30)) == [(0, 10), (20, 30)]
    assert index.find_overlapping_intervals(0, 30)[0]["text"] == "r0"


def test_results_are_result_form_cues():
    index = PyIntervalSearch([cue(0, 10, "Grüße\x00", "字幕", -3)])
    [found] = index.find_overlapping_intervals(0, 10)
    assert list(found.items()) == [("start", 0), ("end", 10), ("text", "Grüße\x00"), ("original", "字幕"), ("nl", -3)]


# -------------------------------------------------- construction and queries


@pytest.mark.parametrize(
    "args,kwargs,error,message",
    [
        ((), {}, TypeError, "__cinit__() takes exactly 1 positional argument (0 given)"),
        (([], []), {}, TypeError, "__cinit__() takes exactly 1 positional argument (2 given)"),
        ((), {"intervals": [], "tracks": []}, TypeError, "__cinit__() got an unexpected keyword argument 'tracks'"),
        (((),), {}, TypeError, "Argument 'intervals' has incorrect type (expected list, got tuple)"),
        (
            (type("CueList", (list,), {})(),),
            {},
            TypeError,
            "Argument 'intervals' has incorrect type (expected list, got CueList)",
        ),
        ((None,), {}, TypeError, "'NoneType' object is not iterable"),
        (([dict(cue(0, 1), text=b"x")],), {}, AttributeError, "'bytes' object has no attribute 'encode'"),
        (([{"start": 0, "end": 1, "text": "", "original": ""}],), {}, KeyError, "'nl'"),
    ],
)
def test_constructor_errors(args, kwargs, error, message):
    with pytest.raises(error) as info:
        PyIntervalSearch(*args, **kwargs)
    assert type(info.value) is error and str(info.value) == message


def test_constructor_takes_keyword_and_empty_list():
    index = PyIntervalSearch(intervals=[])
    assert index.find_overlapping_intervals(INT32_MIN, INT32_MAX) == []
    assert type(index) is PyIntervalSearch


def test_constructor_walk_follows_list_changes():
    # An item's encode may grow or shrink the list mid-walk: the walk reads
    # its length afresh before each item and never reads past the end.
    class Growing(str):
        def encode(self, *args):
            intervals.append(cue(20, 30, "added"))
            intervals.append(cue(40, 50, "added too"))
            return str(self).encode(*args)

    class Shrinking(str):
        def encode(self, *args):
            del intervals[1:]
            return str(self).encode(*args)

    intervals = [cue(0, 10, Growing("grows"))]
    grown = PyIntervalSearch(intervals)
    assert [r["text"] for r in grown.find_overlapping_intervals(0, 50)] == ["grows", "added", "added too"]

    intervals = [cue(0, 10, Shrinking("shrinks")), cue(20, 30), cue(40, 50)]
    shrunk = PyIntervalSearch(intervals)
    assert [r["text"] for r in shrunk.find_overlapping_intervals(0, 50)] == ["shrinks"]


@pytest.mark.parametrize(
    "start_q,end_q,error,message",
    [
        ("5", 10, TypeError, "an integer is required"),
        (5, None, TypeError, "an integer is required"),
        (2**31, 10, OverflowError, "value too large to convert to int"),
        (0, -(2**31) - 1, OverflowError, "value too large to convert to int"),
        # start_q is converted first.
        ("5", 2**31, TypeError, "an integer is required"),
    ],
)
def test_query_argument_errors_leave_index_usable(start_q, end_q, error, message):
    index = PyIntervalSearch(records([(5, 10)]))
    with pytest.raises(error) as info:
        index.find_overlapping_intervals(start_q, end_q)
    assert type(info.value) is error and str(info.value) == message
    assert spans_of(index.find_overlapping_intervals(5, 10)) == [(5, 10)]


@pytest.mark.parametrize(
    "start_q,end_q,expected",
    [
        (5.9, 10.9, [-995, -994, 1010]),
        (-5.9, 10.0, [-1005, -1000, -999, -995, -994, 1010]),
        (decimal.Decimal("5.9"), 10, [-995, -994, 1010]),
        (True, False, [-999, -995, -994]),
    ],
    ids=["float", "negative-float", "decimal", "bool"],
)
def test_query_arguments_convert_like_int(start_q, end_q, expected):
    # Points around lo and hi show how the arguments were truncated.
    index = PyIntervalSearch(records((p, p) for p in [-1006, -1005, -1000, -999, -995, -994, 1010, 1011]))
    assert [r["start"] for r in index.find_overlapping_intervals(start_q, end_q)] == expected
    assert index.find_overlapping_intervals(end_q=end_q, start_q=start_q) == index.find_overlapping_intervals(
        start_q, end_q
    )


# -------------------------------------------------------- class properties


def test_instances_have_no_dict_weakref_or_gc_tracking():
    index = PyIntervalSearch([])
    assert not hasattr(index, "__dict__")
    with pytest.raises(AttributeError):
        index.extra = 1
    with pytest.raises(TypeError, match="cannot create weak reference"):
        weakref.ref(index)
    assert not gc.is_tracked(index)


def test_class_identity():
    assert PyIntervalSearch.__module__ == "c_vernifier.cue_align"
    assert PyIntervalSearch.__qualname__ == "PyIntervalSearch"
    assert PyIntervalSearch.__doc__ is None
    assert repr(PyIntervalSearch) == "<class 'c_vernifier.cue_align.PyIntervalSearch'>"


@pytest.mark.parametrize(
    "change",
    [
        lambda: setattr(PyIntervalSearch, "extra", 1),
        lambda: setattr(PyIntervalSearch, "find_overlapping_intervals", lambda self, a, b: []),
        lambda: delattr(PyIntervalSearch, "find_overlapping_intervals"),
        lambda: delattr(PyIntervalSearch, "__reduce__"),
    ],
    ids=["add", "replace-method", "delete-method", "delete-reduce"],
)
def test_class_attributes_are_read_only(change):
    method = PyIntervalSearch.__dict__["find_overlapping_intervals"]
    with pytest.raises(TypeError, match="immutable type 'c_vernifier.cue_align.PyIntervalSearch'"):
        change()
    assert PyIntervalSearch.__dict__["find_overlapping_intervals"] is method
    assert "extra" not in PyIntervalSearch.__dict__


class Shifted(PyIntervalSearch):
    """Overrides the query and calls the base method."""

    def find_overlapping_intervals(self, start_q, end_q):
        found = super().find_overlapping_intervals(start_q, end_q)
        return [dict(r, shifted=True) for r in found]


def test_subclass_override_calls_base_method():
    spans = [(0, 10), (20, 30)]
    index = Shifted(records(spans))
    base = PyIntervalSearch(records(spans)).find_overlapping_intervals(0, 30)
    assert index.find_overlapping_intervals(0, 30) == [dict(r, shifted=True) for r in base]
    # The base method looks for no override: called directly it gives the base result.
    assert PyIntervalSearch.find_overlapping_intervals(index, 0, 30) == base


def test_subclass_is_an_ordinary_python_class():
    class Tagged(PyIntervalSearch):
        def __init__(self, intervals, tag="x"):
            self.tag = tag

    index = Tagged(records([(0, 10)]))
    index.tag = "y"
    assert weakref.ref(index)() is index
    Tagged.extra = 1
    assert isinstance(index, PyIntervalSearch) and index.extra == 1
    assert spans_of(index.find_overlapping_intervals(0, 10)) == [(0, 10)]
    # The constructor's check sees whatever the subclass is called with.
    with pytest.raises(TypeError) as info:
        Tagged([], tag="z")
    assert str(info.value) == "__cinit__() got an unexpected keyword argument 'tag'"


def test_abstract_subclass_is_refused():
    import abc

    class Abstract(PyIntervalSearch, metaclass=abc.ABCMeta):
        @abc.abstractmethod
        def describe(self): ...

    with pytest.raises(TypeError, match="Can't instantiate abstract class Abstract"):
        Abstract([])


def test_subclass_finalizer_runs_and_may_resurrect():
    kept = []

    class Kept(PyIntervalSearch):
        def __del__(self):
            kept.append(self)

    index = Kept(records([(0, 10)]))
    del index
    gc.collect()
    # The resurrected instance still owns its index.
    [index] = kept
    assert spans_of(index.find_overlapping_intervals(0, 10)) == [(0, 10)]
    kept.clear()
    del index
    gc.collect()


# ------------------------------------------------------------------ pickling


@pytest.mark.parametrize(
    "refuse",
    [
        lambda obj: pickle.dumps(obj),
        lambda obj: pickle.dumps(obj, protocol=0),
        lambda obj: pickle.dumps(obj, protocol=pickle.HIGHEST_PROTOCOL),
        copy.copy,
        copy.deepcopy,
        lambda obj: obj.__reduce__(),
        lambda obj: obj.__reduce_ex__(2),
        lambda obj: obj.__setstate__({}),
    ],
    ids=["pickle", "pickle-0", "pickle-highest", "copy", "deepcopy", "reduce", "reduce-ex", "setstate"],
)
@pytest.mark.parametrize("cls", [PyIntervalSearch, Shifted])
def test_pickling_and_copying_are_refused(refuse, cls):
    with pytest.raises(TypeError) as info:
        refuse(cls(records([(0, 10)])))
    assert str(info.value) == REFUSAL


def test_pickling_methods_bind_their_arguments():
    index = PyIntervalSearch([])
    with pytest.raises(TypeError) as info:
        index.__reduce__(1)
    assert str(info.value) == "__reduce__() takes exactly 0 positional arguments (1 given)"
    with pytest.raises(TypeError) as info:
        index.__setstate__()
    assert str(info.value) == "__setstate__() takes exactly 1 positional argument (0 given)"
    assert {"__reduce__", "__setstate__"} <= set(PyIntervalSearch.__dict__)


# -------------------------------------------------------------- native entry

CAPSULE_NAME = b"c_vernifier.cue_align.PyIntervalSearch._native_entries"
Entry = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.py_object, ctypes.c_int, ctypes.c_int, ctypes.c_int)


@pytest.fixture(scope="module")
def native_entry():
    """The native find_overlapping_intervals published in the class dictionary."""
    capsule = PyIntervalSearch.__dict__["_native_entries"]
    assert type(capsule).__name__ == "PyCapsule"
    api = ctypes.PyDLL(None)
    api.PyCapsule_GetPointer.restype = ctypes.c_void_p
    api.PyCapsule_GetPointer.argtypes = [ctypes.py_object, ctypes.c_char_p]
    table = api.PyCapsule_GetPointer(capsule, CAPSULE_NAME)
    return Entry(ctypes.c_void_p.from_address(table).value)


class Replaced(PyIntervalSearch):
    answer = None

    def find_overlapping_intervals(self, start_q, end_q):
        return self.answer(start_q, end_q)


def test_native_entry_without_dispatch_is_the_base_query(native_entry):
    base = PyIntervalSearch(records([(0, 10), (5000, 5010)]))
    replaced = Replaced(records([(0, 10), (5000, 5010)]))
    assert native_entry(base, 0, 10, 0) == base.find_overlapping_intervals(0, 10)
    assert native_entry(replaced, 0, 10, 0) == base.find_overlapping_intervals(0, 10)
    assert native_entry(base, 0, 10, 1) == base.find_overlapping_intervals(0, 10)
    assert native_entry(Shifted([]), 0, 10, 1) == []


@pytest.mark.parametrize(
    "answer,expected",
    [
        (lambda s, e: [(s, e)], [(3, 7)]),
        (lambda s, e: None, None),
    ],
)
def test_native_entry_dispatches_to_python_override(native_entry, answer, expected):
    replaced = Replaced([])
    replaced.answer = answer
    assert native_entry(replaced, 3, 7, 1) == expected


@pytest.mark.parametrize(
    "answer,type_name",
    [
        (lambda s, e: (s, e), "tuple"),
        (lambda s, e: type("Listed", (list,), {})(), "Listed"),
    ],
)
def test_native_entry_refuses_override_results_other_than_list(native_entry, answer, type_name):
    replaced = Replaced([])
    replaced.answer = answer
    with pytest.raises(TypeError) as info:
        native_entry(replaced, 3, 7, 1)
    assert str(info.value) == f"Expected list, got {type_name}"


def test_an_instance_whose_construction_failed_refuses_queries():
    # A subclass's finalizer can keep the half-built instance alive.
    kept = []

    class Keeper(PyIntervalSearch):
        def __del__(self):
            kept.append(self)

    with pytest.raises(TypeError):
        Keeper(None)
    gc.collect()
    assert len(kept) == 1
    with pytest.raises(RuntimeError, match="has no index"):
        kept[0].find_overlapping_intervals(0, 10)
    kept.clear()
