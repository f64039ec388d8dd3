"""Retiming a subtitle file by a time map, changing nothing but its times.

Only time stamps change: the time lines of SubRip, the Start and End fields
of ASS ``Dialogue:`` and ``Comment:`` lines (found by the ``Format:`` line of
their ``[Events]`` section), and the cue timings of WebVTT with the time
stamps inside its cue text (``<00:01:02.000>``). Every other byte stays as it
was: byte order mark, encoding, line ends, numbers, cue settings after the
timings, comments and styles.

A cue's times (and the time stamps inside a WebVTT cue) are mapped by the
piece of the map that holds the cue's start, so a cue keeps its length.
Each time is written as its file wrote it: its fields zero-padded to their
widths as written, the same separator and number of fraction digits
(SubRip's milliseconds, ASS's centiseconds), rounded to that precision; a
WebVTT time written without hours gets them only once it reaches an hour.
Times that map below zero become zero.

The text given is expected to read as a track (see :func:`c_vernifier.tracks.cues_of`);
a line that the readers take for a time line but whose times cannot be
read raises ValueError naming the line.
"""

from __future__ import annotations

import math
import re
from collections.abc import Callable, Iterator

from c_vernifier.encodings import BYTE_ORDER_MARKS
from c_vernifier.formats import SubtitleKind
from c_vernifier.tracks.timemap import Segment, TimeMap
from c_vernifier.tracks.track_input import Track

__all__ = ["retime_text", "retime_track"]

_LINE = re.compile(r"[^\r\n]*(?:\r\n|\r|\n)?")
# Times as each format writes them: hours (optional in WebVTT), minutes and
# seconds, a separator and the fraction.
_SRT_TIME = r"\d+:\d+:\d+[,.:]\d{1,3}"
_ASS_TIME = re.compile(r"\d+:\d{1,2}:\d{1,2}\.\d{1,3}", re.ASCII)
_VTT_TIME = r"(?:\d+:)?\d{2}:\d{2}\.\d{3}"
_TIME_FIELDS = re.compile(r"(?:(?P<h>\d+):)??(?P<m>\d+):(?P<s>\d+)(?P<sep>[,.:])(?P<f>\d+)", re.ASCII)
# A SubRip time line as the reader takes one: a time, an arrow (malformed ones
# too), a time, and then a blank or the end.
_SRT_TIME_LINE = re.compile(rf"[ \t]*({_SRT_TIME})[ \t]*-+[ \t]*>[ \t]*({_SRT_TIME})(?=[ \t]|$)", re.ASCII)
_SRT_LOOSE_ARROW = re.compile(r"[ \t]*\d+:\d+:\d+[,.:]\d+[ \t]*-+[ \t]*>", re.ASCII)
_VTT_TIMINGS = re.compile(rf"[ \t\f]*({_VTT_TIME})[ \t\f]*-->[ \t\f]*({_VTT_TIME})", re.ASCII)
_VTT_STAMP = re.compile(rf"<({_VTT_TIME})>", re.ASCII)
_ASS_SECTION = re.compile(r"\s*\[([^\]]*)\]\s*")


def retime_text(text: str, kind: SubtitleKind, timemap: TimeMap) -> str:
    """`text` (a decoded file without its byte order mark) with its times mapped."""
    lines = [line for line in _LINE.findall(text) if line]
    return "".join(_RETIMERS[kind](lines, timemap))


def retime_track(track: Track, timemap: TimeMap) -> bytes:
    """The file `track` was read from, retimed: encoded as it was read, its byte order mark kept."""
    codec = next((codec for mark, codec, _ in BYTE_ORDER_MARKS if mark == track.mark), None)
    encoding = codec or track.choice.encoding or "utf-8"
    return track.mark + retime_text(track.text, track.kind, timemap).encode(encoding)


def _body(line: str) -> tuple[str, str]:
    """A line without its line end, and the line end."""
    body = line.rstrip("\r\n")
    return body, line[len(body) :]


def _time_ms(text: str) -> tuple[int, re.Match[str]]:
    fields = _TIME_FIELDS.fullmatch(text)
    if fields is None:
        raise ValueError(f"not a time: {text!r}")
    hours, minutes, seconds = int(fields["h"] or 0), int(fields["m"]), int(fields["s"])
    fraction = int(fields["f"].ljust(3, "0")[:3])
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction, fields


def _written(ms: float, fields: re.Match[str]) -> str:
    """`ms` written in the shape of the time `fields` matched, rounded to its precision."""
    digits = len(fields["f"])
    unit = 10 ** (3 - min(digits, 3))
    units = max(0, math.floor(ms / unit + 0.5))
    total_seconds, fraction = divmod(units, 1000 // unit)
    minutes, seconds = divmod(total_seconds, 60)
    hours, minutes = divmod(minutes, 60)
    clock = f"{minutes:0{len(fields['m'])}}:{seconds:0{len(fields['s'])}}{fields['sep']}{fraction:0{digits}}"
    if fields["h"] is None:  # WebVTT without hours: they appear from the first hour on
        return clock if hours == 0 else f"{hours:02}:{clock}"
    return f"{hours:0{len(fields['h'])}}:{clock}"


def _retimed_spans(line: str, spans: list[tuple[int, int]], segment: Segment) -> str:
    """`line` with the times at `spans` mapped by `segment`."""
    out: list[str] = []
    position = 0
    for begin, end in spans:
        ms, fields = _time_ms(line[begin:end])
        out += [line[position:begin], _written(segment.mapped(ms), fields)]
        position = end
    return "".join(out) + line[position:]


def _srt_lines(lines: list[str], timemap: TimeMap) -> Iterator[str]:
    for number, line in enumerate(lines, start=1):
        body, end = _body(line)
        found = _SRT_TIME_LINE.match(body)
        if found is None:
            if "-->" in body or _SRT_LOOSE_ARROW.match(body):
                raise ValueError(f"line {number}: a time line whose times cannot be read")
            yield line
            continue
        segment = timemap.segment_at(_time_ms(found[1])[0])
        yield _retimed_spans(body, [found.span(1), found.span(2)], segment) + end


def _ass_lines(lines: list[str], timemap: TimeMap) -> Iterator[str]:
    in_events, fields = False, None
    for line in lines:
        body, end = _body(line)
        header = _ASS_SECTION.fullmatch(body)
        if header is not None:
            in_events = header[1].strip().lower() == "events"
        kind, colon, rest = body.partition(":")
        kind = kind.lstrip(" \t")
        if in_events and colon and kind == "Format":
            fields = [field.strip().lower() for field in rest.split(",")]
        elif in_events and colon and kind in ("Dialogue", "Comment") and fields is not None:
            line = _ass_event(body, len(body) - len(rest), fields, timemap) + end
        yield line


def _ass_event(body: str, rest_at: int, fields: list[str], timemap: TimeMap) -> str:
    """A Dialogue or Comment line with its Start and End fields mapped."""
    spans: dict[str, tuple[int, int]] = {}
    position = rest_at
    for index, value in enumerate(body[rest_at:].split(",", len(fields) - 1)):
        if index < len(fields) and fields[index] in ("start", "end"):
            time = _ASS_TIME.search(value)
            if time is None or value.strip(" \t") != time[0]:
                return body  # not a time: a line the reader leaves alone
            spans[fields[index]] = (position + time.start(), position + time.end())
        position += len(value) + 1
    if len(spans) < 2:
        return body  # too few fields: not an event the reader takes
    segment = timemap.segment_at(_time_ms(body[slice(*spans["start"])])[0])
    return _retimed_spans(body, sorted(spans.values()), segment)


def _vtt_lines(lines: list[str], timemap: TimeMap) -> Iterator[str]:
    segment = None  # the piece of the cue being read, or None outside cues
    for line in lines:
        body, end = _body(line)
        if not body:
            segment = None
        timings = _VTT_TIMINGS.match(body) if "-->" in body else None
        if timings is not None:
            segment = timemap.segment_at(_time_ms(timings[1])[0])
            yield _retimed_spans(body, [timings.span(1), timings.span(2)], segment) + end
        elif segment is not None and "<" in body:
            stamps = [stamp.span(1) for stamp in _VTT_STAMP.finditer(body)]
            yield _retimed_spans(body, stamps, segment) + end
        else:
            yield line


_RETIMERS: dict[SubtitleKind, Callable[[list[str], TimeMap], Iterator[str]]] = {
    SubtitleKind.SRT: _srt_lines,
    SubtitleKind.ASS: _ass_lines,
    SubtitleKind.VTT: _vtt_lines,
}
