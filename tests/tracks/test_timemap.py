"""Time maps: mapping times and cues, the printed form, manual shifts and their parsing."""

import pickle

import pytest

from c_vernifier.tracks import Segment, SyncRefused, TimeMap
from c_vernifier.tracks.timemap import Cut, parse_fps, parse_shift

# Target time 0-12:03 moves by +2.35 s, then by +33.55 s up to 31:40, then by +29.55 s.
CUT_MAP = TimeMap(
    (
        Segment(None, 723_000, 1.0, 2350.0),
        Segment(723_000, 1_900_000, 1.0, 33550.0),
        Segment(1_900_000, None, 1.0, 29550.0),
    ),
    0.94,
)


def cue(start, end, text="x"):
    return {"start": start, "end": end, "text": text, "original": text, "nl": 1}


@pytest.mark.parametrize(
    "timemap,text",
    [
        (CUT_MAP, "offset +2.350 s; cuts at 12:03 (+31.2 s) and 31:40 (\u22124.0 s); score 0.94"),
        (TimeMap.identity(), "offset +0.000 s"),
        (TimeMap.shift(by_ms=-2500, fps=(25, 23.976)), "offset \u22122.500 s; 25 \u2192 23.976 fps"),
        (
            TimeMap((Segment(None, None, 24000 / 1001 / 25, 0.0),), 0.5),
            "offset +0.000 s; 23.976 \u2192 25 fps; score 0.50",
        ),
        (TimeMap.shift(fps=(24, 25)), "offset +0.000 s; 24 \u2192 25 fps"),
        (TimeMap.shift(fps=(1, 1.5)), "offset +0.000 s; ratio 0.666667"),
        (
            TimeMap((Segment(None, 4_000_000, 1.0, 0.0), Segment(4_000_000, None, 1.0, 1000.0))),
            "offset +0.000 s; cut at 1:06:40 (+1.0 s)",
        ),
    ],
)
def test_printed_form(timemap, text):
    assert str(timemap) == text


def test_times_map_by_their_own_piece_and_cues_by_the_piece_of_their_start():
    assert [CUT_MAP.map_ms(t) for t in (0, 722_999, 723_000, 1_900_000)] == [2350, 725_349, 756_550, 1_929_550]
    assert CUT_MAP.cuts == [Cut(723_000, 31200.0), Cut(1_900_000, -4000.0)]
    assert (CUT_MAP.offset, CUT_MAP.ratio) == (2350.0, 1.0)
    # A cue across the cut keeps its length; the mapped track is sorted again.
    track = [cue(722_000, 724_000, "across"), cue(1_899_000, 1_899_500, "before"), cue(1_900_000, 1_901_000, "after")]
    assert [(c["start"], c["end"], c["text"]) for c in CUT_MAP.apply(track)] == [
        (724_350, 726_350, "across"),
        (1_929_550, 1_930_550, "after"),
        (1_932_550, 1_933_050, "before"),
    ]
    assert track[0]["start"] == 722_000  # the track itself is left as it was


def test_framerate_and_rounding_and_times_before_zero():
    timemap = TimeMap.shift(by_ms=-1000.5, fps=(25, 23.976))
    assert timemap.map_ms(60_000) == round(60_000 * 25 / 23.976 - 1000.5)
    assert timemap.map_ms(0) == -1000  # a time is mapped as it is (halves up)...
    assert timemap.apply([cue(0, 2000)]) == [cue(0, 1085)]  # ...a cue's times stop at zero


def test_maps_and_refusals_survive_pickling():
    assert pickle.loads(pickle.dumps(CUT_MAP)) == CUT_MAP
    refused = pickle.loads(pickle.dumps(SyncRefused(0.125, 0.5)))
    assert (refused.score, refused.threshold, str(refused)) == (0.125, 0.5, str(SyncRefused(0.125, 0.5)))
    assert isinstance(refused, ValueError)


@pytest.mark.parametrize(
    "make",
    [
        lambda: TimeMap(()),
        lambda: Segment(None, None, 0.0, 0.0),
        lambda: Segment(None, None, float("nan"), 0.0),
        lambda: TimeMap.shift(fps=(25, 0)),
    ],
    ids=["no segment", "ratio 0", "ratio nan", "fps 0"],
)
def test_maps_that_cannot_map_are_refused(make):
    with pytest.raises(ValueError):
        make()


@pytest.mark.parametrize(
    "text,ms",
    [
        ("-2.5s", -2500),
        ("+1:02.300", 62_300),
        ("150ms", 150),
        ("1:00:00", 3_600_000),
        ("3", 3000),
        ("-.5", -500),
        ("2min", 120_000),
        ("90:00", 5_400_000),
        ("-0:00:01,250", -1250),
    ],
)
def test_shift_times(text, ms):
    assert parse_shift(text) == ms


@pytest.mark.parametrize("text", ["", "s", "2.5 sec", "1:2:3:4", "+-1s", "1:60:00", "0:61", "1e3"])
def test_shift_times_that_do_not_read(text):
    with pytest.raises(ValueError, match="expected a time|below 60"):
        parse_shift(text)


@pytest.mark.parametrize(
    "text,rates",
    [("25:23.976", (25.0, 23.976)), ("30000:1001", (30000.0, 1001.0))],
)
def test_frame_rates(text, rates):
    assert parse_fps(text) == rates


@pytest.mark.parametrize("text", ["25", "25:", ":25", "25:0", "-25:24", "a:b", "25:nan", "25:inf"])
def test_frame_rates_that_do_not_read(text):
    with pytest.raises(ValueError, match="FROM:TO"):
        parse_fps(text)
