"""Every public function and method, called a few thousand times on valid and on
each kind of invalid input, holds on to nothing: no live Python objects, no
traced memory and no native heap memory grow once the first calls (caches,
interned names) are done."""

import ctypes
import gc
import json
import pickle
import shutil
import sys
import tracemalloc
from dataclasses import dataclass

import pytest

from c_vernifier import cue_align, cue_rewrite, cue_sync
from conftest import EXAMPLES

# Long enough for the interpreter's bounded caches to fill: in a sanitizer
# build, some error paths keep a few hundred small blocks alive for reuse.
WARM_UP = 1000
CALLS = 2000
# A rewrite reads and writes files and compiles its patterns: fewer calls.
REWRITE_WARM_UP = 30
REWRITE_CALLS = 300
# Bytes the C allocator's own bookkeeping may move by, whatever the calls.
HEAP_NOISE = 4096


@dataclass
class Limits:
    """A leak of one object per call grows every measure by at least `calls`
    units: one allocated block, one gc-tracked object when it is a container,
    16 bytes or more of traced memory, 32 or more of heap (a malloc'd block
    with its header). Noise stays far below a quarter of that, but for the
    C heap, where the allocator's own bookkeeping moves by a few kilobytes
    whatever the number of calls."""

    objects: int
    blocks: int
    traced: int
    heap: int

    @classmethod
    def for_calls(cls, calls):
        return cls(objects=calls // 4, blocks=calls // 4, traced=calls * 4, heap=calls * 8 + HEAP_NOISE)


class _MallInfo2(ctypes.Structure):
    _fields_ = [
        (name, ctypes.c_size_t)
        for name in (
            "arena",
            "ordblks",
            "smblks",
            "hblks",
            "hblkhd",
            "usmblks",
            "fsmblks",
            "uordblks",
            "fordblks",
            "keepcost",
        )
    ]


_LIBC = ctypes.CDLL(None)
_MALLINFO2 = getattr(_LIBC, "mallinfo2", None)
if _MALLINFO2 is not None:
    _MALLINFO2.restype = _MallInfo2


def heap_in_use():
    """Bytes the C heap has handed out, over all threads' arenas: where the
    engines' std::string, vector and map storage lives. (Under AddressSanitizer
    the heap is its own and this stays flat; ASan sees those leaks itself.)
    tracemalloc's own tables live there too and grow with each new trace, so
    they are left out."""
    if _MALLINFO2 is None:
        return 0
    info = _MALLINFO2()
    return info.uordblks + info.hblkhd - tracemalloc.get_tracemalloc_memory()


@dataclass
class Footprint:
    objects: int
    blocks: int
    traced: int
    heap: int

    @classmethod
    def now(cls):
        gc.collect()
        return cls(len(gc.get_objects()), sys.getallocatedblocks(), tracemalloc.get_traced_memory()[0], heap_in_use())

    def __sub__(self, other):
        return Footprint(
            self.objects - other.objects, self.blocks - other.blocks, self.traced - other.traced, self.heap - other.heap
        )


def growth_over_calls(call, warm_up=WARM_UP, calls=CALLS):
    started = not tracemalloc.is_tracing()
    if started:
        tracemalloc.start()
    try:
        for _ in range(warm_up):
            call()
        before = Footprint.now()
        for _ in range(calls):
            call()
        return Footprint.now() - before
    finally:
        if started:
            tracemalloc.stop()


def raises(error, function, *args, **kwargs):
    """A call that must fail with `error`; the exception (and its traceback,
    which holds the frame) is dropped before the next call."""

    def call():
        try:
            function(*args, **kwargs)
        except error:
            return
        raise AssertionError(f"{function.__name__} did not raise {error.__name__}")

    return call


def returns(expected, function, *args, **kwargs):
    def call():
        result = function(*args, **kwargs)
        assert result == expected, result

    return call


# ------------------------------------------------------------ odd arguments


class FailingEncode(str):
    def encode(self, *args, **kwargs):
        raise LookupError("no encoding today")


class EncodesToText(str):
    def encode(self, *args, **kwargs):
        return "not bytes"


class NoInt:
    def __int__(self):
        raise ArithmeticError("no int today")


class RaisingItems:
    def items(self):
        raise KeyError("no items today")


class RaisingMapping(dict):
    def __getitem__(self, key):
        raise LookupError(key)


class Track:
    """An iterable that is neither a list nor a tuple."""

    def __init__(self, *items):
        self.items = items

    def __iter__(self):
        return iter(self.items)


def refuse(*args):
    raise ValueError("refused")


# ------------------------------------------------------------------- inputs

CUE = {"start": 0, "end": 1000, "text": "café", "original": "café", "nl": 1}
RECORD = {"start": 0, "end": 1000, "text": "café".encode(), "original": b"", "nl": 1}
GROUP = {"start": 0, "end": 1000, "original": [RECORD], "reference": [RECORD, RECORD]}
TRACK_A = [dict(CUE, start=i * 2000, end=i * 2000 + 1500) for i in range(5)]
TRACK_B = [dict(CUE, start=i * 2000 + 100, end=i * 2000 + 1400, text=f"cue {i}") for i in range(5)]
INDEX = cue_align.PyIntervalSearch(TRACK_A)
VARIANTS = {
    "honorifics": {"san": {"forms": ["-san", "san"]}, "chan": {"forms": ["-chan", "chan"]}},
    "other": {"x": {"forms": ("a", "b")}},
}


def variants_with(value):
    return {"honorifics": {"san": {"forms": value}}}


def cue_with(**changes):
    return [dict(CUE, **changes)]


def without(mapping, key):
    return {k: v for k, v in mapping.items() if k != key}


@pytest.fixture
def episode(tmp_path, monkeypatch):
    """The example episode and words in an empty working directory; the scratch
    copies go to a TMPDIR of their own."""
    for name in ("ep01.srt", "ep01.ass", "words.json"):
        shutil.copy(EXAMPLES / name, tmp_path / name)
    (tmp_path / "bad.json").write_text('{"colour": ')
    (tmp_path / "bad_regex.json").write_text(json.dumps({"(": "x"}))
    (tmp_path / "tmp").mkdir()
    monkeypatch.setenv("TMPDIR", str(tmp_path / "tmp"))
    monkeypatch.chdir(tmp_path)
    return tmp_path


REWRITES = [cue_rewrite.overwrite_subs, cue_rewrite.cue_rewrite_py]
REWRITE_SCENARIOS = [
    ("srt", lambda f: returns(f("ep01.srt", "words.json"), f, "ep01.srt", "words.json")),
    ("ass", lambda f: returns(f("ep01.ass", "words.json"), f, "ep01.ass", "words.json")),
    ("other-extension", lambda f: returns("", f, "ep01.txt", "words.json")),
    ("missing-subtitles", lambda f: returns("", f, "missing.srt", "words.json")),
    ("srt-missing-words", lambda f: raises(RuntimeError, f, "ep01.srt", "missing.json")),
    ("srt-bad-json", lambda f: raises(RuntimeError, f, "ep01.srt", "bad.json")),
    ("srt-invalid-regex", lambda f: raises(RuntimeError, f, "ep01.srt", "bad_regex.json")),
    (
        "ass-invalid-regex",
        lambda f: (
            raises(RuntimeError, f, "ep01.ass", "bad_regex.json")
            if f is cue_rewrite.overwrite_subs
            else returns("", f, "ep01.ass", "bad_regex.json")
        ),
    ),
    ("not-str", lambda f: raises(TypeError, f, b"ep01.srt", "words.json")),
    ("none", lambda f: raises(TypeError, f, "ep01.srt", None)),
    ("str-subclass", lambda f: raises(TypeError, f, FailingEncode("ep01.srt"), "words.json")),
    ("lone-surrogate", lambda f: raises(UnicodeEncodeError, f, "ep\udc0001.srt", "words.json")),
    ("too-many", lambda f: raises(TypeError, f, "ep01.srt", "words.json", "x")),
    ("unknown-keyword", lambda f: raises(TypeError, f, "ep01.srt", replacement="words.json")),
    ("repeated-keyword", lambda f: raises(TypeError, f, "ep01.srt", "words.json", subfile="ep01.srt")),
]


@pytest.mark.parametrize("function", REWRITES, ids=lambda f: f.__name__)
@pytest.mark.parametrize("make_call", [pytest.param(make, id=name) for name, make in REWRITE_SCENARIOS])
def test_rewrites_hold_on_to_nothing(episode, capfd, function, make_call):
    assert_no_growth(make_call(function), REWRITE_WARM_UP, REWRITE_CALLS)
    capfd.readouterr()


FIND_KEY = cue_rewrite.find_key_by_string_wrapper
CUE_REWRITE_SCENARIOS = {
    "find-key-found": returns("chan", FIND_KEY, VARIANTS, "-chan", "forms"),
    "find-key-not-found": returns("", FIND_KEY, VARIANTS, "-chan", "other"),
    "find-key-by-keyword": returns("san", FIND_KEY, search_array="forms", target_string="san", py_dictionary=VARIANTS),
    "find-key-nested-mappings": returns(
        "san", FIND_KEY, {"honorifics": {"san": RaisingMapping(forms=["san"])}}, "san", "forms"
    ),
    "find-key-dict-subclass": raises(TypeError, FIND_KEY, RaisingMapping(VARIANTS), "san", "forms"),
    "find-key-target-not-str": raises(TypeError, FIND_KEY, VARIANTS, 1, "forms"),
    "find-key-target-none": raises(TypeError, FIND_KEY, VARIANTS, None, "forms"),
    "find-key-dictionary-none": raises(AttributeError, FIND_KEY, None, "san", "forms"),
    "find-key-level-none": raises(AttributeError, FIND_KEY, {"honorifics": {"san": None}}, "san", "forms"),
    "find-key-level-without-items": raises(AttributeError, FIND_KEY, {"honorifics": [1]}, "san", "forms"),
    "find-key-items-raises": raises(KeyError, FIND_KEY, {"honorifics": RaisingItems()}, "san", "forms"),
    "find-key-list-none": raises(TypeError, FIND_KEY, variants_with(None), "san", "forms"),
    "find-key-int-element": raises(AttributeError, FIND_KEY, variants_with(["san", 3]), "san", "forms"),
    "find-key-bytes-key": raises(AttributeError, FIND_KEY, {b"honorifics": {}}, "san", "forms"),
    "find-key-failing-encode": raises(LookupError, FIND_KEY, variants_with([FailingEncode("san")]), "san", "forms"),
    "find-key-encode-not-bytes": raises(TypeError, FIND_KEY, variants_with([EncodesToText("san")]), "san", "forms"),
    "find-key-surrogate": raises(UnicodeEncodeError, FIND_KEY, variants_with(["\udc00"]), "san", "forms"),
    "find-key-too-few": raises(TypeError, FIND_KEY, VARIANTS, "san"),
}

FIND = cue_align.find_intersections
CUE_ALIGN_SCENARIOS = {
    "find-intersections": returns(FIND(TRACK_A, TRACK_B), FIND, TRACK_A, TRACK_B),
    "find-intersections-empty": returns([], FIND, [], TRACK_B),
    "find-intersections-none": raises(TypeError, FIND, None, []),
    "find-intersections-tuple": raises(TypeError, FIND, TRACK_A, tuple(TRACK_B)),
    "find-intersections-missing-key": raises(KeyError, FIND, TRACK_A, [without(CUE, "nl")]),
    "find-intersections-bytes-text": raises(AttributeError, FIND, TRACK_A, cue_with(text=b"x")),
    "find-intersections-failing-encode": raises(LookupError, FIND, TRACK_A, cue_with(original=FailingEncode())),
    "find-intersections-int-raises": raises(ArithmeticError, FIND, cue_with(end=NoInt()), TRACK_B),
    "find-intersections-overflow": raises(OverflowError, FIND, cue_with(start=2**31), []),
    "find-intersections-not-a-mapping": raises(TypeError, FIND, [7], []),
    "interval-to-dict": returns(cue_align.interval_to_dict(RECORD), cue_align.interval_to_dict, RECORD),
    "interval-to-dict-bad-utf8": raises(UnicodeDecodeError, cue_align.interval_to_dict, dict(RECORD, text=b"\xff")),
    "interval-to-dict-missing-key": raises(ValueError, cue_align.interval_to_dict, without(RECORD, "nl")),
    "interval-to-dict-str-text": raises(TypeError, cue_align.interval_to_dict, dict(RECORD, original="x")),
    "interval-to-dict-not-a-mapping": raises(TypeError, cue_align.interval_to_dict, None),
    "interval-to-dict-getitem-raises": raises(LookupError, cue_align.interval_to_dict, RaisingMapping(RECORD)),
    "interval-to-dict-int-raises": raises(ArithmeticError, cue_align.interval_to_dict, dict(RECORD, nl=NoInt())),
    "match-to-dict": returns(cue_align.match_to_dict(GROUP), cue_align.match_to_dict, GROUP),
    "match-to-dict-other-iterables": returns(
        cue_align.match_to_dict(GROUP),
        cue_align.match_to_dict,
        dict(GROUP, original=(RECORD,), reference=Track(RECORD, RECORD)),
    ),
    "match-to-dict-missing-reference": raises(ValueError, cue_align.match_to_dict, without(GROUP, "reference")),
    "match-to-dict-bad-cue": raises(TypeError, cue_align.match_to_dict, dict(GROUP, reference=[RECORD, 5])),
    "match-to-dict-not-iterable": raises(TypeError, cue_align.match_to_dict, dict(GROUP, original=None)),
    "index-build": lambda: cue_align.PyIntervalSearch(TRACK_A),
    "index-build-by-keyword": lambda: cue_align.PyIntervalSearch(intervals=TRACK_B),
    "index-build-none": raises(TypeError, cue_align.PyIntervalSearch, None),
    "index-build-tuple": raises(TypeError, cue_align.PyIntervalSearch, tuple(TRACK_A)),
    "index-build-no-argument": raises(TypeError, cue_align.PyIntervalSearch),
    "index-build-missing-key": raises(KeyError, cue_align.PyIntervalSearch, TRACK_A + [without(CUE, "end")]),
    "index-build-int-raises": raises(ArithmeticError, cue_align.PyIntervalSearch, TRACK_A + cue_with(nl=NoInt())),
    "index-build-failing-encode": raises(LookupError, cue_align.PyIntervalSearch, cue_with(text=FailingEncode())),
    "index-build-encode-not-bytes": raises(TypeError, cue_align.PyIntervalSearch, cue_with(text=EncodesToText())),
    "index-query": returns(INDEX.find_overlapping_intervals(0, 5000), INDEX.find_overlapping_intervals, 0, 5000),
    "index-query-nothing": returns([], INDEX.find_overlapping_intervals, 50000, 60000),
    "index-query-by-keyword": returns(
        INDEX.find_overlapping_intervals(0, 5000), INDEX.find_overlapping_intervals, end_q=5000, start_q=0
    ),
    "index-query-int-raises": raises(ArithmeticError, INDEX.find_overlapping_intervals, 0, NoInt()),
    "index-query-str": raises(TypeError, INDEX.find_overlapping_intervals, "0", 10),
    "index-query-overflow": raises(OverflowError, INDEX.find_overlapping_intervals, 2**31, 10),
    "index-reduce": raises(TypeError, INDEX.__reduce__),
    "index-setstate": raises(TypeError, INDEX.__setstate__, {}),
}


SPANS_A = [(i * 2000, i * 2000 + 1500) for i in range(40)]
SPANS_B = [(s + 700, e + 700) for s, e in SPANS_A]
GROUPS = cue_sync.overlap_groups
SYNC = cue_sync.sync_map
CUE_SYNC_SCENARIOS = {
    "overlap-groups": returns(GROUPS(SPANS_A, SPANS_B), GROUPS, SPANS_A, SPANS_B),
    "overlap-groups-iterables": returns(GROUPS(SPANS_A, SPANS_B), GROUPS, Track(*SPANS_A), tuple(SPANS_B), 1 / 3),
    "overlap-groups-bad-share": raises(ValueError, GROUPS, SPANS_A, SPANS_B, 2.0),
    "overlap-groups-backwards-cue": raises(ValueError, GROUPS, SPANS_A, [(5, 1)]),
    "overlap-groups-float-time": raises(TypeError, GROUPS, SPANS_A, [(0, 1.5)]),
    "overlap-groups-not-a-pair": raises(TypeError, GROUPS, [(0, 1, 2)], []),
    "overlap-groups-huge-time": raises(ValueError, GROUPS, [(0, 2**70)], []),
    "sync-map": returns(SYNC(SPANS_A, SPANS_B), SYNC, SPANS_A, SPANS_B),
    "sync-map-flags": returns(
        SYNC(SPANS_A, SPANS_B, cuts=False, framerate=False), SYNC, SPANS_A, SPANS_B, cuts=False, framerate=False
    ),
    "sync-map-empty": raises(ValueError, SYNC, [], SPANS_B),
    "sync-map-bad-flag": raises(TypeError, SYNC, SPANS_A, SPANS_B, cuts=None),
    "sync-map-positional-flag": raises(TypeError, SYNC, SPANS_A, SPANS_B, True),
}


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(call, id=name)
        for name, call in {**CUE_REWRITE_SCENARIOS, **CUE_ALIGN_SCENARIOS, **CUE_SYNC_SCENARIOS}.items()
    ],
)
def test_calls_hold_on_to_nothing(call):
    assert_no_growth(call)


# Rebinding the helpers that the module looks up by name at call time.
REBOUND_SCENARIOS = [
    ("match_to_dict", refuse, raises(ValueError, FIND, TRACK_A, TRACK_B)),
    ("match_to_dict", None, raises(NameError, FIND, TRACK_A, TRACK_B)),
    ("match_to_dict", len, returns([4] * 5, FIND, TRACK_A, TRACK_B)),
    ("interval_to_dict", refuse, raises(ValueError, FIND, TRACK_A, TRACK_B)),
    ("interval_to_dict", refuse, raises(ValueError, cue_align.match_to_dict, GROUP)),
    ("interval_to_dict", None, raises(NameError, cue_align.match_to_dict, GROUP)),
    ("interval_to_dict", refuse, raises(ValueError, INDEX.find_overlapping_intervals, 0, 5000)),
    ("interval_to_dict", None, raises(NameError, INDEX.find_overlapping_intervals, 0, 5000)),
    ("interval_to_dict", len, returns([5] * 3, INDEX.find_overlapping_intervals, 0, 5000)),
]


@pytest.mark.parametrize(
    "name,replacement,call",
    [
        pytest.param(name, replacement, call, id=f"{name}-{getattr(replacement, '__name__', 'deleted')}-{i}")
        for i, (name, replacement, call) in enumerate(REBOUND_SCENARIOS)
    ],
)
def test_calls_through_rebound_helpers_hold_on_to_nothing(monkeypatch, name, replacement, call):
    if replacement is None:
        monkeypatch.delattr(cue_align, name)
    else:
        monkeypatch.setattr(cue_align, name, replacement)
    assert_no_growth(call)


# The smallest block the allocator hands out for a zero-size request.
STATE_BLOCK_BYTES = 16


@pytest.mark.parametrize("module", [cue_rewrite, cue_align, cue_sync], ids=lambda m: m.__name__)
def test_reimport_holds_on_to_nothing(module):
    # When a creation step hands back the existing module, the interpreter's
    # import path drops the module's state block (a zero-size allocation for
    # these modules) and allocates a new one: one small block per import that
    # is the interpreter's, not the module's. Allocated blocks and the C heap
    # are therefore not measured here, and traced memory may grow by that
    # block; a reference the module's import code kept would show in the
    # module's reference count and the live objects.
    # Through the loader rather than import_module: moving the entry around
    # in sys.modules resizes that dict, which says nothing about the module.
    spec = module.__spec__

    def reimport():
        again = spec.loader.create_module(spec)
        spec.loader.exec_module(again)
        assert again is module

    try:
        limits = Limits.for_calls(CALLS)
        refcount = sys.getrefcount(module)
        growth = growth_over_calls(reimport)
        assert sys.getrefcount(module) - refcount < limits.objects, "the module object gains references"
        assert growth.objects < limits.objects, growth
        assert growth.traced < limits.traced + STATE_BLOCK_BYTES * CALLS, growth
    finally:
        sys.modules[module.__name__] = module


def assert_no_growth(call, warm_up=WARM_UP, calls=CALLS):
    growth = growth_over_calls(call, warm_up, calls)
    limits = Limits.for_calls(calls)
    assert growth.objects < limits.objects, growth
    assert growth.blocks < limits.blocks, growth
    assert growth.traced < limits.traced, growth
    assert growth.heap < limits.heap, growth


# ------------------------------------------------------------------ Rewriter

REWRITER_WORDS = {"colour": "color", "(^|\\W)onii-chan\\b": "$1big brother", "\\xa9": "", "b.*": "B"}


SUBRIP_BYTES = (
    b"1\r\n00:00:01,000 --> 00:00:02,000 X1:1\r\n- colour\r\n- b\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nx"
)
ASS_BYTES = (
    b"[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    b"Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\b1}colour\\Nx\n"
)


def rewriter_scenarios():
    from c_vernifier import Rewriter, WordsError
    from c_vernifier._rewriter import read_cues

    rewriter = Rewriter.from_mapping(REWRITER_WORDS)
    unchanged = "nothing to do"
    long_text = "ab " * 50_000  # rewritten on a large-stack helper thread
    return {
        "rewriter-from-file": lambda: Rewriter("words.json"),
        "rewriter-from-path-object": lambda: Rewriter(EXAMPLES / "words.json"),
        "rewriter-missing-file": raises(WordsError, Rewriter, "missing.json"),
        "rewriter-bad-json": raises(WordsError, Rewriter, "bad.json"),
        "rewriter-invalid-key": raises(WordsError, Rewriter, "bad_regex.json"),
        "rewriter-nested-value": raises(WordsError, Rewriter, "nested.json"),
        "rewriter-bytes-path": raises(TypeError, Rewriter, b"words.json"),
        "rewriter-null-in-path": raises(ValueError, Rewriter, "words\0.json"),
        "rewriter-in-file-order": lambda: Rewriter("words.json", order="file"),
        "rewriter-text-after": raises(WordsError, Rewriter, "two_objects.json"),
        "rewriter-key-twice": raises(WordsError, Rewriter, "twice.json", "file"),
        "rewriter-bad-order": raises(ValueError, Rewriter, "words.json", "sorted"),
        "from-mapping": lambda: Rewriter.from_mapping(REWRITER_WORDS),
        "from-mapping-numbers": lambda: Rewriter.from_mapping({"a": 2.0, "b": 10**30, "c": None, "d": True}),
        "from-mapping-invalid-key": raises(WordsError, Rewriter.from_mapping, {"a": "", "(": "x"}),
        "from-mapping-nan": raises(WordsError, Rewriter.from_mapping, {"a": float("nan")}),
        "from-mapping-list-value": raises(TypeError, Rewriter.from_mapping, {"a": ["b"]}),
        "from-mapping-int-key": raises(TypeError, Rewriter.from_mapping, {1: "b"}),
        "from-mapping-not-a-mapping": raises(TypeError, Rewriter.from_mapping, [("a", "b")]),
        "from-mapping-surrogate": raises(UnicodeEncodeError, Rewriter.from_mapping, {"\ud800": "b"}),
        "from-mapping-in-order": lambda: Rewriter.from_mapping(REWRITER_WORDS, order="file"),
        "from-mapping-empty-key": raises(WordsError, Rewriter.from_mapping, {"a": "", "": "x"}),
        "rewrite": returns("the color", rewriter.rewrite, "the colour"),
        "rewrite-unchanged": returns(unchanged, rewriter.rewrite, unchanged),
        "rewrite-long": returns("aB", rewriter.rewrite, long_text),
        "rewrite-not-utf8": raises(ValueError, rewriter.rewrite, "é"),
        "rewrite-bytes": raises(TypeError, rewriter.rewrite, b"x"),
        "rewrite-surrogate": raises(UnicodeEncodeError, rewriter.rewrite, "\udc80"),
        "rewrite-many": returns(["the color", unchanged], rewriter.rewrite_many, ["the colour", unchanged]),
        "rewrite-many-generator": lambda: rewriter.rewrite_many(t for t in ["colour", "x"]),
        "rewrite-many-not-utf8": raises(ValueError, rewriter.rewrite_many, ["colour", "é"]),
        "rewrite-many-bad-item": raises(TypeError, rewriter.rewrite_many, ["colour", 3]),
        "rewrite-many-raising-iterator": raises(ValueError, lambda: rewriter.rewrite_many(map(refuse, [1]))),
        "rewrite-many-bare-str": raises(TypeError, rewriter.rewrite_many, "colour"),
        "changes": returns([("colour", 1)], rewriter.changes, "colour"),
        "changes-not-utf8": raises(ValueError, rewriter.changes, "é"),
        "rewrite-markup": returns("<i>the color</i>", rewriter.rewrite, "<i>the colour</i>", markup="srt"),
        "rewrite-bad-markup": raises(ValueError, rewriter.rewrite, "x", markup="html"),
        "rewrite-many-markup": lambda: rewriter.rewrite_many(["{\\b1}colour", "x"], markup="ass"),
        "changes-markup": returns([("colour", 2)], rewriter.changes, "colour<i>colour", markup="srt"),
        "rewrite-subtitle": lambda: rewriter.rewrite_subtitle(SUBRIP_BYTES, "srt"),
        "rewrite-subtitle-unchanged": lambda: rewriter.rewrite_subtitle(b"1\n00:00:01,000 --> 00:00:02,000\nx", "srt"),
        "rewrite-subtitle-ass-memoryview": lambda: rewriter.rewrite_subtitle(memoryview(ASS_BYTES), "ass"),
        "rewrite-subtitle-not-utf8": raises(ValueError, rewriter.rewrite_subtitle, SUBRIP_BYTES + b"\xff", "srt"),
        "rewrite-subtitle-rewritten-not-utf8": raises(
            ValueError, rewriter.rewrite_subtitle, "1\n00:00:01,000 --> 00:00:02,000\né\n".encode(), "srt"
        ),
        "rewrite-subtitle-unknown-kind": raises(ValueError, rewriter.rewrite_subtitle, SUBRIP_BYTES, "webvtt"),
        "rewrite-subtitle-str": raises(TypeError, rewriter.rewrite_subtitle, "text", "srt"),
        "read-cues": lambda: read_cues(SUBRIP_BYTES, "srt"),
        "read-cues-not-utf8": raises(ValueError, read_cues, b"\xff", "ass"),
        "read-cues-strict-refused": raises(ValueError, read_cues, b"1\n00:00:01 --> x\n", "srt", strict=True),
        "repr-keys-len": lambda: (repr(rewriter), rewriter.keys, len(rewriter)),
        "pickle": lambda: pickle.loads(pickle.dumps(rewriter)),
    }


# Scenarios that read a file or rewrite a long text: fewer calls.
SLOW_REWRITER_SCENARIOS = {"rewriter-from-file", "rewriter-from-path-object", "rewriter-in-file-order", "rewrite-long"}


@pytest.mark.parametrize("name", list(rewriter_scenarios()))
def test_rewriter_holds_on_to_nothing(episode, name):
    (episode / "nested.json").write_text('{"a": {"b": 1}}')
    (episode / "two_objects.json").write_text('{"a": "b"}\n{"c": "d"}')
    (episode / "twice.json").write_text('{"a": "b", "a": "c"}')
    call = rewriter_scenarios()[name]
    if name in SLOW_REWRITER_SCENARIOS:
        assert_no_growth(call, REWRITE_WARM_UP, REWRITE_CALLS)
    else:
        assert_no_growth(call)
