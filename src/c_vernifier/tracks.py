"""Reading subtitle tracks into cue dictionaries for pairing.

``read_track`` reads a SubRip (``.srt``) or ASS (``.ass``, ``.ssa``) file,
chosen by its extension in any letter case, into a list of :class:`Cue` dictionaries
in the form that ``cue_align.find_intersections`` takes: times in
milliseconds, sorted by start (stable, so cues with the same start keep
their file order).

Both readers decode UTF-8 (a byte order mark is dropped), or the
``encoding`` given for a file without a byte order mark, and accept LF or
CRLF line ends. Malformed input raises :class:`ValueError` with a message
that starts with ``"<file>:<line>: "``.

SubRip
    Cues are separated by blank lines (lines holding only white space).
    A cue is an optional number line, a time line
    ``HH:MM:SS,mmm --> HH:MM:SS,mmm`` (a full stop is accepted in place
    of the comma, and anything after the end time, such as coordinates,
    is ignored) and its text lines.

    - ``original``: the text lines joined with ``"\\n"``, as written.
    - ``text``: the text lines joined with a blank, with the formatting
      tags ``<i> <b> <u> <s> <font ...>`` (and their closing tags, any
      letter case) and override blocks such as ``{\\an8}`` removed, runs of
      white space shrunk to one blank and the ends trimmed.
    - ``nl``: the number of text lines.

ASS
    Only the ``[Events]`` section is read. Its ``Format:`` line names the
    fields; ``Start``, ``End`` and ``Text`` must be among them and
    ``Text`` must be last, so that it keeps its commas. Every
    ``Dialogue:`` line is a cue; ``Comment:`` and other lines are ignored.
    Times are ``H:MM:SS.cc``.

    - ``original``: the Text field as written.
    - ``text``: the Text field with every ``{...}`` block removed and each
      ``\\N``, ``\\n`` and ``\\h`` turned into a blank, then runs of white
      space shrunk to one blank and the ends trimmed.
    - ``nl``: 1 plus the number of ``\\N`` and ``\\n`` line breaks.

Example::

    >>> from c_vernifier.tracks import read_track
    >>> read_track("ep01.srt")[0]                        # doctest: +SKIP
    {'start': 1200, 'end': 3400, 'text': "Onii-chan, wake up! We're late again.",
     'original': "Onii-chan, wake up!\\nWe're late again.", 'nl': 2}
"""

from __future__ import annotations

import codecs
import os
import re

from c_vernifier.shapes import Cue

__all__ = ["Cue", "read_track", "read_srt", "read_ass"]

_SRT_TIME = r"(\d+):(\d{1,2}):(\d{1,2})[,.](\d{1,3})"
_SRT_TIME_LINE = re.compile(rf"\s*{_SRT_TIME}\s*-->\s*{_SRT_TIME}(?:\s.*)?", re.ASCII)
_SRT_NUMBER_LINE = re.compile(r"\s*\d+\s*", re.ASCII)
_SRT_TAG = re.compile(r"</?(?:i|b|u|s|font)(?:\s[^<>]*)?>|\{\\[^{}]*\}", re.IGNORECASE)

_ASS_TIME = re.compile(r"\s*(\d+):(\d{1,2}):(\d{1,2})\.(\d{1,3})\s*", re.ASCII)
_ASS_SECTION = re.compile(r"\s*\[([^\]]*)\]\s*")
_ASS_OVERRIDE = re.compile(r"\{[^}]*\}")
_ASS_BREAK = re.compile(r"\\[Nn]")
_ASS_BLANKS = re.compile(r"\\[Nnh]")


def read_track(path: str | os.PathLike[str], encoding: str | None = None) -> list[Cue]:
    """Reads a ``.srt``, ``.ass`` or ``.ssa`` file into cues sorted by start."""
    extension = os.path.splitext(os.fspath(path))[1].lower()
    if extension == ".srt":
        return read_srt(path, encoding)
    if extension in (".ass", ".ssa"):
        return read_ass(path, encoding)
    raise ValueError(f"{os.fspath(path)}: not a .srt, .ass or .ssa file")


def read_srt(path: str | os.PathLike[str], encoding: str | None = None) -> list[Cue]:
    """Reads a SubRip file into cues sorted by start."""
    name = os.fspath(path)
    lines = _read_lines(name, encoding)
    cues: list[Cue] = []
    index = 0
    while index < len(lines):
        if not lines[index].strip():
            index += 1
            continue
        if _SRT_NUMBER_LINE.fullmatch(lines[index]) and index + 1 < len(lines):
            index += 1  # cue numbers are not kept: cues are ordered by time
        match = _SRT_TIME_LINE.fullmatch(lines[index])
        if match is None:
            raise ValueError(
                f"{name}:{index + 1}: expected a cue time line 'HH:MM:SS,mmm --> HH:MM:SS,mmm', got {lines[index]!r}"
            )
        start = _milliseconds(*match.group(1, 2, 3, 4), name=name, line=index + 1)
        end = _milliseconds(*match.group(5, 6, 7, 8), name=name, line=index + 1)
        index += 1
        text_lines: list[str] = []
        while index < len(lines) and lines[index].strip():
            text_lines.append(lines[index])
            index += 1
        cues.append(
            Cue(
                start=start,
                end=end,
                text=_clean(_SRT_TAG.sub("", " ".join(text_lines))),
                original="\n".join(text_lines),
                nl=len(text_lines),
            )
        )
    return sorted(cues, key=lambda cue: cue["start"])


def read_ass(path: str | os.PathLike[str], encoding: str | None = None) -> list[Cue]:
    """Reads the Dialogue events of an ASS script into cues sorted by start."""
    name = os.fspath(path)
    events = _events_section(_read_lines(name, encoding))
    if events is None:
        raise ValueError(f"{name}: not an ASS script: no [Events] section")
    cues: list[Cue] = []
    fields: list[str] | None = None
    for number, line in events:
        kind, colon, rest = line.partition(":")
        if not colon:
            continue
        if kind == "Format":
            fields = _ass_format(rest, name, number)
        elif kind == "Dialogue":
            if fields is None:
                raise ValueError(f"{name}:{number}: Dialogue line before the Format line")
            cues.append(_ass_dialogue(rest, fields, name, number))
    return sorted(cues, key=lambda cue: cue["start"])


def _read_lines(name: str, encoding: str | None = None) -> list[str]:
    with open(name, "rb") as stream:
        data = stream.read()
    if encoding is None or data.startswith(codecs.BOM_UTF8):
        encoding = "utf-8-sig"
    try:
        text = data.decode(encoding)
    except UnicodeDecodeError as error:
        line = data.count(b"\n", 0, error.start) + 1
        what = "UTF-8" if encoding == "utf-8-sig" else encoding
        raise ValueError(f"{name}:{line}: not {what} text ({error.reason})") from None
    lines = text.split("\n")
    if lines[-1] == "":
        lines.pop()
    return [line.removesuffix("\r") for line in lines]


def _events_section(lines: list[str]) -> list[tuple[int, str]] | None:
    """The (line number, line) pairs of the [Events] section, or None without one."""
    section: list[tuple[int, str]] | None = None
    inside = False
    for number, line in enumerate(lines, start=1):
        header = _ASS_SECTION.fullmatch(line)
        if header is not None:
            inside = header.group(1).strip().lower() == "events"
            if inside and section is None:
                section = []
        elif inside and section is not None:
            section.append((number, line))
    return section


def _ass_format(rest: str, name: str, number: int) -> list[str]:
    fields = [field.strip().lower() for field in rest.split(",")]
    for required in ("start", "end", "text"):
        if required not in fields:
            raise ValueError(f"{name}:{number}: Format line has no {required.capitalize()} field")
    if fields[-1] != "text":
        raise ValueError(f"{name}:{number}: Format line must end with the Text field")
    return fields


def _ass_dialogue(rest: str, fields: list[str], name: str, number: int) -> Cue:
    values = rest.lstrip(" ").split(",", len(fields) - 1)
    if len(values) < len(fields):
        raise ValueError(
            f"{name}:{number}: Dialogue line has {len(values)} fields, the Format line names {len(fields)}"
        )
    start = _ass_time(values[fields.index("start")], name, number)
    end = _ass_time(values[fields.index("end")], name, number)
    original = values[-1]
    text = _clean(_ASS_BLANKS.sub(" ", _ASS_OVERRIDE.sub("", original)))
    return Cue(start=start, end=end, text=text, original=original, nl=1 + len(_ASS_BREAK.findall(original)))


def _ass_time(value: str, name: str, number: int) -> int:
    match = _ASS_TIME.fullmatch(value)
    if match is None:
        raise ValueError(f"{name}:{number}: expected a time 'H:MM:SS.cc', got {value!r}")
    return _milliseconds(*match.group(1, 2, 3, 4), name=name, line=number)


def _milliseconds(hours: str, minutes: str, seconds: str, fraction: str, *, name: str, line: int) -> int:
    if int(minutes) >= 60 or int(seconds) >= 60:
        raise ValueError(f"{name}:{line}: minutes and seconds must be below 60")
    # The digits after the separator are a decimal fraction of a second:
    # ".5", ".50" and ".500" all mean 500 ms.
    return ((int(hours) * 60 + int(minutes)) * 60 + int(seconds)) * 1000 + int(fraction.ljust(3, "0"))


def _clean(text: str) -> str:
    return " ".join(text.split())
