"""Reading a track for pairing or merging, in a named or detected encoding."""

from __future__ import annotations

from dataclasses import dataclass

from c_vernifier import encodings
from c_vernifier.discovery import subtitle_kind
from c_vernifier.shapes import Cue
from c_vernifier.staging import read_regular_file
from c_vernifier.tracks import read_track

__all__ = ["Track", "open_track"]


@dataclass(frozen=True)
class Track:
    path: str
    kind: str  # "srt" or "ass"
    cues: list[Cue]
    choice: encodings.Choice

    def text(self) -> str:
        """The whole file as text, decoded as its cues were."""
        data = read_regular_file(self.path)
        if self.choice.encoding is None:
            return data.decode("utf-8-sig", "replace")
        return data.decode(self.choice.encoding, "replace")


def open_track(path: str, encoding: str | None) -> Track:
    """Reads `path`; `encoding` is a codec name, "auto" or None (UTF-8).

    Raises OSError when the file cannot be read and ValueError (with the
    file's name) when it is not a subtitle track or cannot be decoded.
    """
    kind = subtitle_kind(path)
    if kind is None:
        raise ValueError(f"{path}: not a subtitle file (.srt, .ass or .ssa)")
    choice = encodings.Choice(None)
    if encoding is not None:
        try:
            choice = encodings.choose(read_regular_file(path), encoding)
        except encodings.EncodingProblem as problem:
            raise ValueError(f"{path}: {problem}") from None
    return Track(path, kind, read_track(path, choice.encoding), choice)
