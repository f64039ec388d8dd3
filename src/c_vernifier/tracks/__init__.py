"""Reading subtitle tracks into cue dictionaries for pairing.

``read_track`` reads a SubRip (``.srt``), ASS (``.ass``, ``.ssa``) or WebVTT (``.vtt``) file,
chosen by its extension in any letter case, into a list of :class:`Cue` dictionaries
in the form that ``cue_align.find_intersections`` takes: times in
milliseconds, sorted by start (stable, so cues with the same start keep
their file order).

The cues are those of the engine's reader (``_rewriter.read_cues``), the
one the rewriting uses, so that pairing and rewriting see the same cues; it
reads them with its strict policy, which refuses what the rewriting reads
leniently (below). Both readers decode UTF-8, or UTF-16 or UTF-32 when the file starts with
their byte order mark (a mark is dropped), or the ``encoding`` given for a
file without a byte order mark. Without a mark and without ``encoding``, a
file that holds a zero byte is refused, being almost surely UTF-16 without
its mark. A line ends at LF, CRLF or a lone CR. Malformed input raises :class:`ValueError` with a
message that starts with ``"<file>:<line>: "``.

SubRip
    The cues are found as the rewriting modes of ``cue_rewrite`` find them,
    so that pairing and rewriting see the same cues:

    - A cue starts at its time line ``HH:MM:SS,mmm --> HH:MM:SS,mmm``
      (leading blanks allowed; a full stop or a colon is accepted in place
      of the comma; a malformed arrow such as ``->`` or ``- >`` is
      accepted; anything after the end time, such as coordinates, is
      ignored), whether or not a blank line comes before it. A line
      holding only a number just before it is its number (after a blank
      line, blank lines may stand between the two).
    - Every other line up to the next cue is the cue's text, blank lines
      (empty or holding only blanks and tabs) inside it included; blank
      lines themselves add nothing.
    - After a blank line, a number line that is not followed by a time line
      starts a cue with the previous cue's times; at the end of the file
      such a line (a cut-off cue) is dropped.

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
    Lines may be indented with blanks and tabs. Times are ``H:MM:SS.cc``.

    - ``original``: the Text field as written.
    - ``text``: the Text field with every ``{...}`` block removed and each
      ``\\N``, ``\\n`` and ``\\h`` turned into a blank, then runs of white
      space shrunk to one blank and the ends trimmed.
    - ``nl``: 1 plus the number of ``\\N`` and ``\\n`` line breaks.

WebVTT
    The cues of the WebVTT reader (header, ``NOTE``, ``STYLE`` and
    ``REGION`` blocks skipped; ``HH:MM:SS.mmm`` or ``MM:SS.mmm`` times,
    cue settings ignored). What it cannot read raises ``"<file>:<line>: "``.

    - ``original``: the text lines joined with ``"\\n"``, as written.
    - ``text``: the text lines joined with a blank, every tag (``<v Bob>``,
      ``<c.loud>``, ``<i>``, timestamps) removed and character references
      (``&amp;``) read, runs of white space shrunk to one blank and the
      ends trimmed.
    - ``nl``: the number of text lines.

``sync`` finds the :class:`TimeMap` that lays one track onto another, and
``pair`` pairs two tracks by the overlap rule or the described one; see
:mod:`c_vernifier.tracks.syncing`.

Example::

    >>> from c_vernifier.tracks import read_track
    >>> read_track("ep01.srt")[0]                        # doctest: +SKIP
    {'start': 1200, 'end': 3400, 'text': "Onii-chan, wake up! We're late again.",
     'original': "Onii-chan, wake up!\\nWe're late again.", 'nl': 2}
"""

from __future__ import annotations

import html
import os
import re
from collections.abc import Callable
from typing import TYPE_CHECKING

from c_vernifier.encodings import BYTE_ORDER_MARKS
from c_vernifier.formats import SubtitleKind, endings_text, kind_of
from c_vernifier.shapes import Cue
from c_vernifier.tracks.syncing import pair, sync
from c_vernifier.tracks.timemap import Segment, SyncRefused, TimeMap

if TYPE_CHECKING:
    from c_vernifier._rewriter import TrackCue

__all__ = [
    "Cue",
    "Segment",
    "SyncRefused",
    "TimeMap",
    "cues_of",
    "decode_text",
    "pair",
    "read_ass",
    "read_srt",
    "read_track",
    "sync",
]

_SRT_TAG = re.compile(r"</?(?:i|b|u|s|font)(?:\s[^<>]*)?>|\{\\[^{}]*\}", re.IGNORECASE)
_LINE_END = re.compile(r"\r\n|\r|\n")
_VTT_TAG = re.compile(r"<[^<>\n]*>")

_ASS_OVERRIDE = re.compile(r"\{[^}]*\}")
_ASS_BREAK = re.compile(r"\\[Nn]")
_ASS_BLANKS = re.compile(r"\\[Nnh]")


def read_track(path: str | os.PathLike[str], encoding: str | None = None) -> list[Cue]:
    """Reads a ``.srt``, ``.ass``, ``.ssa`` or ``.vtt`` file into cues sorted by start."""
    name = os.fspath(path)
    parse = _parser(name)
    return parse(name, _read_text(name, encoding))


def cues_of(name: str, text: str) -> list[Cue]:
    """The cues of `text`, the decoded file `name`, by the format of the name's ending."""
    return _parser(name)(name, text)


def read_srt(path: str | os.PathLike[str], encoding: str | None = None) -> list[Cue]:
    """Reads a SubRip file into cues sorted by start."""
    name = os.fspath(path)
    return _srt_cues(name, _read_text(name, encoding))


def _engine_cues(name: str, text: str, kind: SubtitleKind) -> list[TrackCue]:
    from c_vernifier._rewriter import read_cues

    try:
        return read_cues(text.encode("utf-8", "surrogatepass"), kind.core, name=name, strict=True)
    except ValueError as error:
        raise _located(error) from None


def _located(error: ValueError) -> ValueError:
    """The engine's refusal, read from its attributes, as ``"<file>:<line>: <reason>"``
    (``"<file>: <reason>"`` when no line is meant), then what it found, if anything."""
    reason: str | None = getattr(error, "reason", None)
    if reason is None:
        return error
    line: int | None = getattr(error, "line", None)
    found: str | None = getattr(error, "found", None)
    source: str = getattr(error, "source", "")
    where = source if line is None else f"{source}:{line}"
    got = "" if found is None else f", got {found!r}"
    return ValueError(f"{where}: {reason}{got}")


def _srt_cues(name: str, text: str) -> list[Cue]:
    result = []
    for cue in _engine_cues(name, text, SubtitleKind.SRT):
        text_lines = [line for line in _LINE_END.split(cue.text) if line.strip(" \t")]
        result.append(_plain_cue(cue, _clean(_SRT_TAG.sub("", " ".join(text_lines))), text_lines))
    return sorted(result, key=lambda cue: cue["start"])


def _plain_cue(cue: TrackCue, text: str, text_lines: list[str]) -> Cue:
    return Cue(start=cue.start_ms, end=cue.end_ms, text=text, original="\n".join(text_lines), nl=len(text_lines))


def _vtt_cues(name: str, text: str) -> list[Cue]:
    result = []
    for cue in _engine_cues(name, text, SubtitleKind.VTT):
        text_lines = [line for line in _LINE_END.split(cue.text) if line.strip(" \t")]
        plain = html.unescape(_VTT_TAG.sub("", " ".join(text_lines)))
        result.append(_plain_cue(cue, _clean(plain), text_lines))
    return sorted(result, key=lambda cue: cue["start"])


def read_ass(path: str | os.PathLike[str], encoding: str | None = None) -> list[Cue]:
    """Reads the Dialogue events of an ASS script into cues sorted by start."""
    name = os.fspath(path)
    return _ass_cues(name, _read_text(name, encoding))


def _ass_cues(name: str, text: str) -> list[Cue]:
    cues = []
    for cue in _engine_cues(name, text, SubtitleKind.ASS):
        original = cue.text
        clean = _clean(_ASS_BLANKS.sub(" ", _ASS_OVERRIDE.sub("", original)))
        cues.append(
            Cue(
                start=cue.start_ms,
                end=cue.end_ms,
                text=clean,
                original=original,
                nl=1 + len(_ASS_BREAK.findall(original)),
            )
        )
    return sorted(cues, key=lambda cue: cue["start"])


def _parser(name: str) -> Callable[[str, str], list[Cue]]:
    kind = kind_of(name)
    if kind is None:
        raise ValueError(f"{name}: not a {endings_text()} file")
    return _READERS[kind]


def _read_text(name: str, encoding: str | None) -> str:
    with open(name, "rb") as stream:
        return decode_text(name, stream.read(), encoding)


def decode_text(name: str, data: bytes, encoding: str | None = None) -> str:
    """The text of the file `name` without its mark: what its byte order mark
    says, else `encoding`, else UTF-8.

    Raises ValueError starting with ``"<name>:<line>: "`` for bytes that are
    not text in that encoding, and for a zero byte in unmarked UTF-8.
    """
    found = next((entry for entry in BYTE_ORDER_MARKS if data.startswith(entry[0])), None)
    if found is not None:
        mark, encoding, label = found
        body = data[len(mark) :]
    elif encoding is not None:
        label, body = encoding, data
    else:
        encoding, label, body = "utf-8", "UTF-8", data
        zero = data.find(b"\0")
        if zero >= 0:
            line = _line_number(data[:zero].decode("utf-8", "replace"))
            raise ValueError(
                f"{name}:{line}: not UTF-8 text (zero byte at offset {zero}: UTF-16 or UTF-32 without a byte order mark?)"
            )
    try:
        return body.decode(encoding)
    except UnicodeDecodeError as error:
        line = _line_number(body[: error.start].decode(encoding))
        raise ValueError(f"{name}:{line}: not {label} text ({error.reason})") from None


def _line_number(text: str) -> int:
    """The number of the line on which the end of `text` stands."""
    return len(_LINE_END.findall(text)) + 1


def _clean(text: str) -> str:
    return " ".join(text.split())


_READERS = {SubtitleKind.SRT: _srt_cues, SubtitleKind.ASS: _ass_cues, SubtitleKind.VTT: _vtt_cues}
