"""The subtitle formats the tool reads, in one table.

Each :class:`SubtitleKind` names its file endings (matched in any letter
case) and the engine's name for it (``Rewriter.rewrite_subtitle`` and
``read_cues``, which also steps over its markup). Adding a format is one
entry here plus its reader in :mod:`c_vernifier.tracks` and its merge result
in :mod:`c_vernifier.tracks.merge`.
"""

from __future__ import annotations

import enum
import os
from dataclasses import dataclass

__all__ = ["ENDINGS", "SubtitleKind", "endings_text", "kind_of"]


@dataclass(frozen=True)
class _Format:
    core: str  # the engine's name of the format
    endings: tuple[str, ...]  # lower case; the first is the usual one


class SubtitleKind(enum.Enum):
    SRT = _Format("srt", (".srt",))  # SubRip
    ASS = _Format("ass", (".ass", ".ssa"))
    VTT = _Format("vtt", (".vtt",))  # WebVTT

    @property
    def core(self) -> str:
        return self.value.core

    @property
    def endings(self) -> tuple[str, ...]:
        return self.value.endings


ENDINGS: tuple[str, ...] = tuple(ending for kind in SubtitleKind for ending in kind.endings)
_BY_ENDING = {ending: kind for kind in SubtitleKind for ending in kind.endings}


def kind_of(name: str) -> SubtitleKind | None:
    """The kind of the file `name` by its ending, in any case; None for another file."""
    return _BY_ENDING.get(os.path.splitext(name)[1].lower())


def endings_text() -> str:
    """The endings read, for messages: ``".srt, .ass, .ssa or .vtt"``."""
    *first, last = ENDINGS
    return f"{', '.join(first)} or {last}"
