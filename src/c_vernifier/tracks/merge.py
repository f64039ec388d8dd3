"""One bilingual subtitle file from two tracks.

Each group of the pairing becomes one cue (SubRip) or event (ASS) from the
earliest start to the latest end of its cues, the top track's lines above
the other's; a cue that pairs with nothing is kept alone at its own times,
so every line of both tracks is in the result. A cue that the pairing puts
twice into one group is written once. Formatting tags of ASS inputs
(override blocks) are left out, and of WebVTT inputs all but ``<i> <b> <u>``
(their character references read as the characters); SubRip text is kept as written, braces
included: its ``<i> <b> <u> <s>`` become override tags in an ASS result
(where ``<font>`` is dropped), its ``{\\an8}``-style tags stay tags, and its
other braces are written as ``\\{`` and ``\\}``, which libass shows as braces.

A SubRip result never holds a text line that reads as a time line: an
arrow ``-->`` in the text gets a zero-width space between ``--`` and ``>``,
and in a line holding a time (``12:00:00.000``) every colon between digits
gets one after it, since some readers take any line with two times for a
time line. An ASS result
refuses times of 100 hours or more, which its readers do not all take.
A WebVTT result keeps ``<i> <b> <u>``, drops ``<s>`` and ``<font>`` (WebVTT
has neither) and writes every other ``&``, ``<`` and ``>`` as a character
reference, so no text reads as a tag or a cue timings arrow.

An ASS result has one style per track, ``A`` and ``B``; an event of a group
starts in the top track's style and switches with ``{\\rA}`` or ``{\\rB}``.
It carries the ``[Script Info]`` of track A when that is an ASS script.
"""

from __future__ import annotations

import html
import re
from collections.abc import Sequence
from dataclasses import dataclass

from c_vernifier.formats import SubtitleKind
from c_vernifier.pairing import Pairing
from c_vernifier.shapes import Cue

__all__ = ["Entry", "Look", "TooLate", "entries", "render", "render_ass", "render_srt", "render_vtt"]

_OVERRIDE = re.compile(r"\{[^{}]*\}")
# A vector drawing: from an override block with \p1 (or more) to one with \p0, or to the end.
_DRAWING = re.compile(r"\{[^{}]*\\p[1-9][^{}]*\}.*?(?=\{[^{}]*\\p0[^{}]*\}|$)", re.DOTALL)
_ASS_BREAK = re.compile(r"\\[Nn]")
_SRT_TAG = re.compile(r"<(/?)([ibus])>", re.IGNORECASE)
_SRT_FONT = re.compile(r"</?font(?:\s[^<>]*)?>", re.IGNORECASE)
_SRT_MARKUP = re.compile(r"<(/?)([ibus])>|</?font(?:\s[^<>]*)?>", re.IGNORECASE)
# WebVTT tags other than <i> <b> <u>: voices, classes, ruby, languages, timestamps.
_VTT_OTHER_TAG = re.compile(r"<(?!/?[ibu][.>])[^<>\n]*>")
_VTT_CLASSED = re.compile(r"<([ibu])\.[^<>\n]*>")
_LINE_BREAK = re.compile(r"\r\n|\r|\n")
_SECTION = re.compile(r"\s*\[([^\]]*)\]\s*")
# A brace block of SubRip text that is an override tag ({\an8}), or a lone brace.
_SRT_BRACE = re.compile(r"(\{\\[^{}]*\})|([{}])")
# A time as SubRip readers find one, with or without an arrow beside it.
_TIME_TEXT = re.compile(r"\d+:\d+:\d+[,.:]\d+", re.ASCII)
_DIGITS_COLON = re.compile(r"(?<=\d):(?=\d)", re.ASCII)
_ZERO_WIDTH_SPACE = "\u200b"
DEFAULT_PLAY_RES_Y = 288
ASS_HOURS_LIMIT = 100  # pysubs2, among others, reads at most two digits of hours


class TooLate(ValueError):
    """A time the result's format cannot hold."""


@dataclass(frozen=True)
class Entry:
    """One cue of the result: its span and the lines of each track."""

    start: int
    end: int
    lines_a: tuple[str, ...]
    lines_b: tuple[str, ...]
    tracks: str = "ab"  # the tracks it holds cues of: "ab", "a" or "b"


def cue_lines(cue: Cue, kind: SubtitleKind) -> tuple[str, ...]:
    """The display lines of a cue read from a track of `kind`: ASS override
    blocks left out; WebVTT tags other than <i> <b> <u> left out and its
    character references read; SubRip text as written."""
    if kind is SubtitleKind.ASS:
        text = _OVERRIDE.sub("", _DRAWING.sub("", cue["original"]))
        lines = _ASS_BREAK.split(text.replace("\\h", " "))
    elif kind is SubtitleKind.VTT:
        text = _VTT_CLASSED.sub(r"<\1>", _VTT_OTHER_TAG.sub("", cue["original"]))
        lines = html.unescape(text).split("\n")
    else:
        lines = cue["original"].split("\n")
    return tuple(line.strip() for line in lines if line.strip())


def entries(pairing: Pairing, kind_a: SubtitleKind, kind_b: SubtitleKind) -> list[Entry]:
    """The result's cues in time order: one per group, one per cue that pairs with nothing."""
    return [
        _entry(pairing, positions_a, positions_b, kind_a, kind_b) for positions_a, positions_b, _ in pairing.layout()
    ]


def _entry(
    pairing: Pairing, positions_a: list[int], positions_b: list[int], kind_a: SubtitleKind, kind_b: SubtitleKind
) -> Entry:
    cues_a = [pairing.track_a[i] for i in sorted(set(positions_a))]
    cues_b = [pairing.track_b[i] for i in sorted(set(positions_b))]
    cues = cues_a + cues_b
    return Entry(
        start=min(cue["start"] for cue in cues),
        end=max(cue["end"] for cue in cues),
        lines_a=tuple(line for cue in cues_a for line in cue_lines(cue, kind_a)),
        lines_b=tuple(line for cue in cues_b for line in cue_lines(cue, kind_b)),
        tracks=("a" if cues_a else "") + ("b" if cues_b else ""),
    )


def _stacked(entry: Entry, top: str) -> tuple[tuple[str, ...], tuple[str, ...]]:
    """(top lines, bottom lines)."""
    return (entry.lines_b, entry.lines_a) if top == "b" else (entry.lines_a, entry.lines_b)


def _srt_time(ms: int) -> str:
    seconds, millis = divmod(ms, 1000)
    minutes, seconds = divmod(seconds, 60)
    hours, minutes = divmod(minutes, 60)
    return f"{hours:02}:{minutes:02}:{seconds:02},{millis:03}"


def _not_a_time_line(line: str) -> str:
    """`line` changed by zero-width spaces only, so that no SubRip reader takes it for a time line."""
    line = line.replace("-->", "--" + _ZERO_WIDTH_SPACE + ">")
    return _DIGITS_COLON.sub(":" + _ZERO_WIDTH_SPACE, line) if _TIME_TEXT.search(line) else line


def render_srt(result: Sequence[Entry], top: str = "b") -> str:
    blocks = []
    for number, entry in enumerate(result, start=1):
        upper, lower = _stacked(entry, top)
        text = "\n".join(_not_a_time_line(line) for line in upper + lower) or " "  # a cue needs a text line
        blocks.append(f"{number}\n{_srt_time(entry.start)} --> {_srt_time(entry.end)}\n{text}\n")
    return "\n".join(blocks)


def _vtt_time(ms: int) -> str:
    return _srt_time(ms).replace(",", ".")


def _vtt_line(line: str) -> str:
    """A display line as WebVTT cue text: <i> <b> <u> kept, <s> and <font>
    dropped, every other character that markup uses escaped."""
    parts = []
    position = 0
    for match in _SRT_MARKUP.finditer(line):
        parts.append(html.escape(line[position : match.start()], quote=False))
        name = (match.group(2) or "").lower()
        if name in ("i", "b", "u"):
            parts.append(f"<{match.group(1)}{name}>")
        position = match.end()
    parts.append(html.escape(line[position:], quote=False))
    return "".join(parts)


def _vtt_text(lines: tuple[str, ...]) -> list[str]:
    """The cue text lines of `lines`: a line break inside a line starts a new
    one, and lines left empty are dropped (an empty line would end the cue)."""
    rendered = (_vtt_line(part) for line in lines for part in _LINE_BREAK.split(line))
    return [line for line in rendered if line.strip()]


def render_vtt(result: Sequence[Entry], top: str = "b") -> str:
    """A WebVTT file of `result`: a cue per entry, numbered from 1, the top
    track's lines first; a cue without text lines is kept without them."""
    blocks = ["WEBVTT\n"]
    for number, entry in enumerate(result, start=1):
        upper, lower = _stacked(entry, top)
        timings = f"{_vtt_time(entry.start)} --> {_vtt_time(entry.end)}"
        blocks.append("\n".join([str(number), timings, *_vtt_text(upper + lower)]) + "\n")
    return "\n".join(blocks)


@dataclass(frozen=True)
class Look:
    """The two styles of an ASS result; sizes default to the script's height."""

    top: str = "b"
    size_a: float | None = None
    size_b: float | None = None
    colour_a: str = "&H00FFFFFF"  # white
    colour_b: str = "&H0099FFFF"  # pale yellow
    font: str = "Arial"


def ass_colour(text: str) -> str:
    """``#RRGGBB`` (or ``RRGGBB``) as an ASS colour; ValueError otherwise."""
    digits = text.removeprefix("#")
    if not re.fullmatch(r"[0-9A-Fa-f]{6}", digits):
        raise ValueError(f"expected a colour as #RRGGBB, got {text!r}")
    red, green, blue = digits[0:2], digits[2:4], digits[4:6]
    return f"&H00{blue}{green}{red}".upper()


def script_info(text: str | None) -> list[str]:
    """The lines of the ``[Script Info]`` section of an ASS script's text, ScriptType left out."""
    if text is None:
        return []
    lines: list[str] = []
    inside = False
    for line in text.lstrip("\ufeff").splitlines():
        header = _SECTION.fullmatch(line)
        if header is not None:
            inside = header.group(1).strip().lower() == "script info"
        elif inside and line.strip() and not line.lower().startswith("scripttype:"):
            lines.append(line.rstrip())
    return lines


def _play_res_y(info: list[str]) -> int:
    for line in info:
        name, _, value = line.partition(":")
        if name.strip().lower() == "playresy" and value.strip().isdigit() and int(value) > 0:
            return int(value)
    return DEFAULT_PLAY_RES_Y


def _ass_time(ms: int, round_up: bool) -> str:
    centis = -(-ms // 10) if round_up else ms // 10
    seconds, centis = divmod(centis, 100)
    minutes, seconds = divmod(seconds, 60)
    hours, minutes = divmod(minutes, 60)
    if hours >= ASS_HOURS_LIMIT:
        raise TooLate(f"an ASS file cannot hold a time of {ASS_HOURS_LIMIT} hours or more")
    return f"{hours}:{minutes:02}:{seconds:02}.{centis:02}"


def _escaped_brace(match: re.Match[str]) -> str:
    return match.group(1) or "\\" + match.group(2)


def _ass_text(lines: tuple[str, ...]) -> str:
    text = _SRT_BRACE.sub(_escaped_brace, "\\N".join(lines))
    text = _SRT_FONT.sub("", text)
    return _SRT_TAG.sub(lambda m: "{\\" + m.group(2).lower() + ("0" if m.group(1) else "1") + "}", text)


def _size(value: float | None, default: float) -> str:
    return f"{value if value is not None else default:g}"


def _own_style(entry: Entry) -> str:
    """The style of an event holding one track's lines (or none)."""
    if entry.lines_a or entry.lines_b:
        return "A" if entry.lines_a else "B"
    return "B" if entry.tracks == "b" else "A"


def render_ass(result: Sequence[Entry], look: Look, info_a: str | None = None) -> str:
    """An ASS script of `result`; `info_a` is track A's script text when A is ASS.

    Raises TooLate for a time of 100 hours or more.
    """
    info = script_info(info_a) or ["Title: bilingual subtitles", "PlayResX: 384", "PlayResY: 288"]
    default_size = round(_play_res_y(info) * 20 / DEFAULT_PLAY_RES_Y)
    style = (
        "Style: {name},{font},{size},{colour},&H000000FF,&H00000000,&H80000000,0,0,0,0,100,100,0,0,1,2,1,2,20,20,20,1"
    )
    lines = ["[Script Info]", "ScriptType: v4.00+", *info, ""]
    lines += [
        "[V4+ Styles]",
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
        "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
        "MarginR, MarginV, Encoding",
        style.format(name="A", font=look.font, size=_size(look.size_a, default_size), colour=look.colour_a),
        style.format(name="B", font=look.font, size=_size(look.size_b, default_size), colour=look.colour_b),
        "",
        "[Events]",
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text",
    ]
    top, bottom = look.top.upper(), "A" if look.top == "b" else "B"
    for entry in result:
        upper, lower = _stacked(entry, look.top)
        if upper and lower:
            name, text = top, f"{_ass_text(upper)}\\N{{\\r{bottom}}}{_ass_text(lower)}"
        else:
            name, text = _own_style(entry), _ass_text(upper or lower)
        times = f"{_ass_time(entry.start, False)},{_ass_time(entry.end, True)}"
        lines.append(f"Dialogue: 0,{times},{name},,0,0,0,,{text}")
    return "\n".join(lines) + "\n"


def render(kind: SubtitleKind, result: Sequence[Entry], look: Look, info_a: str | None = None) -> str:
    """The merged file of `result` in the format `kind`; TooLate for a time it cannot hold."""
    if kind is SubtitleKind.ASS:
        return render_ass(result, look, info_a)
    return _PLAIN_RENDERERS[kind](result, look.top)


_PLAIN_RENDERERS = {SubtitleKind.SRT: render_srt, SubtitleKind.VTT: render_vtt}
