"""Reading a track for pairing or merging, in a named or detected encoding."""

from __future__ import annotations

from dataclasses import dataclass

from c_vernifier import encodings, formats, tracks
from c_vernifier.file_helpers import read_regular_file
from c_vernifier.shapes import Cue

__all__ = ["Track", "open_track"]


@dataclass(frozen=True)
class Track:
    path: str
    kind: formats.SubtitleKind
    cues: list[Cue]
    choice: encodings.Choice
    text: str  # the whole file, decoded as its cues were, without its byte order mark
    mark: bytes = b""  # the byte order mark the file starts with, if any


def open_track(path: str, encoding: str | None) -> Track:
    """Reads `path`: UTF-8, or what its byte order mark says, else
    `encoding` (a codec name or "auto"); without `encoding` a file that is
    not UTF-8 is refused.

    Raises OSError when the file cannot be read or is no regular file (a
    FIFO is never waited on) and ValueError (with the file's name) when it
    is not a subtitle track or cannot be decoded.
    """
    kind = formats.kind_of(path)
    if kind is None:
        raise ValueError(f"{path}: not a subtitle file ({formats.endings_text()})")
    data = read_regular_file(path)
    try:
        choice = encodings.choose(data, encoding)
    except encodings.EncodingProblem as problem:
        raise ValueError(f"{path}: {problem}") from None
    text = tracks.decode_text(path, data, choice.encoding)
    mark = next((mark for mark, *_ in encodings.BYTE_ORDER_MARKS if data.startswith(mark)), b"")
    return Track(path, kind, tracks.cues_of(path, text), choice, text, mark)
