"""Retiming a file by a time map changes its times and not one other byte."""

import codecs

import pytest

from c_vernifier.tracks import Segment, TimeMap
from c_vernifier.tracks.retime import retime_track
from c_vernifier.tracks.track_input import open_track

LATER = TimeMap.shift(by_ms=1000)
EARLIER = TimeMap.shift(by_ms=-1255)
# +1 s up to target time 10 s, then -2 s.
CUT = TimeMap((Segment(None, 10_000, 1.0, 1000.0), Segment(10_000, None, 1.0, -2000.0)))

ASS_HEAD = (
    "[Script Info]\r\nTitle: retimed\r\n\r\n[V4+ Styles]\r\n"
    "Format: Name, Fontname, Fontsize\r\nStyle: Default,Arial,20\r\n\r\n"
)

# (name, encoding to read with, bytes, map, expected bytes)
CASES = [
    (
        # UTF-8 mark, CRLF, coordinates after the times, a cue without its number,
        # a full stop and a malformed arrow, an indented time line, hours growing a digit
        "marked.srt",
        None,
        codecs.BOM_UTF8 + b"1\r\n00:00:01,200 --> 00:00:03,400 X1:100 X2:200\r\nHello\r\n\r\n"
        b"00:00:04.5 -> 00:00:06,250\r\nno number\r\n\r\n"
        b"3\r\n  99:59:59,999 --> 100:00:00,000\r\nlate\r\n",
        LATER,
        codecs.BOM_UTF8 + b"1\r\n00:00:02,200 --> 00:00:04,400 X1:100 X2:200\r\nHello\r\n\r\n"
        b"00:00:05.5 -> 00:00:07,250\r\nno number\r\n\r\n"
        b"3\r\n  100:00:00,999 --> 100:00:01,000\r\nlate\r\n",
    ),
    (
        # UTF-16 with its mark and lone CR line ends
        "utf16.srt",
        None,
        codecs.BOM_UTF16_LE + "1\r00:00:01,000 --> 00:00:02,000\r\u00dcber 00:00:01,000\r".encode("utf-16-le"),
        LATER,
        codecs.BOM_UTF16_LE + "1\r00:00:02,000 --> 00:00:03,000\r\u00dcber 00:00:01,000\r".encode("utf-16-le"),
    ),
    (
        # an 8-bit file read in the encoding named; no line end after the last line
        "legacy.srt",
        "cp1252",
        "1\n00:00:05,000 --> 00:00:06,000\ncaf\u00e9".encode("cp1252"),
        EARLIER,
        "1\n00:00:03,745 --> 00:00:04,745\ncaf\u00e9".encode("cp1252"),
    ),
    (
        # each cue moves by the piece of its start, so one across the cut keeps its length
        "cut.srt",
        None,
        b"1\n00:00:09,000 --> 00:00:11,000\nacross\n\n2\n00:00:12,000 --> 00:00:13,000\nafter\n",
        CUT,
        b"1\n00:00:10,000 --> 00:00:12,000\nacross\n\n2\n00:00:10,000 --> 00:00:11,000\nafter\n",
    ),
    (
        # indented events, Comment lines, blanks around a time, a time in the text;
        # centiseconds rounded (halves up) and times before zero made zero
        "script.ass",
        None,
        (
            ASS_HEAD
            + "[Events]\r\n  Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
            "\tDialogue: 0,0:00:01.25,0:00:03.30,Default,,0,0,0,,Hi, at 0:00:01.25\r\n"
            "  Comment: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,note\r\n"
            "Dialogue: 0, 0:00:09.99 ,0:00:10.00,Default,,0,0,0,,{\\pos(1,2)}x\r\n"
        ).encode(),
        EARLIER,
        (
            ASS_HEAD
            + "[Events]\r\n  Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
            "\tDialogue: 0,0:00:00.00,0:00:02.05,Default,,0,0,0,,Hi, at 0:00:01.25\r\n"
            "  Comment: 0,0:00:03.75,0:00:04.75,Default,,0,0,0,,note\r\n"
            "Dialogue: 0, 0:00:08.74 ,0:00:08.75,Default,,0,0,0,,{\\pos(1,2)}x\r\n"
        ).encode(),
    ),
    (
        # an older script whose Format line puts Marked first; hours as written
        "old.ssa",
        None,
        b"[Script Info]\nScriptType: v4.00\n\n[Events]\nFormat: Marked, Start, End, Style, Name, Text\n"
        b"Dialogue: Marked=0,0:59:59.50,1:00:00.00,Default,,late\n",
        LATER,
        b"[Script Info]\nScriptType: v4.00\n\n[Events]\nFormat: Marked, Start, End, Style, Name, Text\n"
        b"Dialogue: Marked=0,1:00:00.50,1:00:01.00,Default,,late\n",
    ),
    (
        # comments and styles, cue settings, a time stamp inside a cue; a time
        # written without hours gets them from the first hour on
        "cues.vtt",
        None,
        b"WEBVTT - retimed\n\nNOTE written at 10:00\n\nSTYLE\n::cue { color: red }\n\n"
        b"intro\n00:01.000 --> 00:02.500 align:start position:10%\n<v Bob>Hi <00:01.500>there\n\n"
        b"59:59.500 --> 01:00:00.500\nlate\n\n"
        b"01:00:00.000 --> 01:00:01.000 line:0\n<c.x>with hours</c> <01:00:00.500>\n",
        LATER,
        b"WEBVTT - retimed\n\nNOTE written at 10:00\n\nSTYLE\n::cue { color: red }\n\n"
        b"intro\n00:02.000 --> 00:03.500 align:start position:10%\n<v Bob>Hi <00:02.500>there\n\n"
        b"01:00:00.500 --> 01:00:01.500\nlate\n\n"
        b"01:00:01.000 --> 01:00:02.000 line:0\n<c.x>with hours</c> <01:00:01.500>\n",
    ),
]
IDS = [case[0] for case in CASES]


def retimed(tmp_path, name, encoding, data, timemap):
    path = tmp_path / name
    path.write_bytes(data)
    return retime_track(open_track(str(path), encoding), timemap)


@pytest.mark.parametrize("name,encoding,data,timemap,expected", CASES, ids=IDS)
def test_only_the_times_change(tmp_path, name, encoding, data, timemap, expected):
    assert retimed(tmp_path, name, encoding, data, timemap) == expected


@pytest.mark.parametrize("name,encoding,data", [case[:3] for case in CASES], ids=IDS)
def test_the_identity_map_gives_the_file_back(tmp_path, name, encoding, data):
    assert retimed(tmp_path, name, encoding, data, TimeMap.identity()) == data


def test_a_webvtt_time_keeps_its_hours_below_an_hour(tmp_path):
    data = b"WEBVTT\n\n00:01:00.000 --> 00:01:01.000\nx\n"
    assert retimed(tmp_path, "h.vtt", None, data, EARLIER) == b"WEBVTT\n\n00:00:58.745 --> 00:00:59.745\nx\n"
