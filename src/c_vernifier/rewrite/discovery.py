"""Finding the subtitle files named on the command line, in folders or directly.

Endings are those of :mod:`c_vernifier.formats`, in any letter case.
A folder contributes its own subtitle files, or with ``recursive`` those of
its whole tree, in name order; results of an earlier run (named
``"[Vernified] ..."``) are left out there. :func:`unsearched` counts the
subfolders a scan without ``recursive`` leaves out.
"""

from __future__ import annotations

import os
from collections.abc import Iterable, Iterator, Sequence
from dataclasses import dataclass

from c_vernifier import formats

__all__ = ["Found", "RESULT_TAG", "find", "is_subtitle", "unsearched"]

RESULT_TAG = "[Vernified] "


@dataclass(frozen=True)
class Found:
    """A path to rewrite; `root` is the folder it was found in (None when named directly)."""

    path: str
    root: str | None = None


def is_subtitle(name: str) -> bool:
    return formats.kind_of(name) is not None


def find(paths: Sequence[str], recursive: bool, leave_out: Iterable[str] = ()) -> Iterator[Found]:
    """The files named in `paths`, folders expanded; `leave_out` folders are not entered."""
    excluded = {os.path.realpath(folder) for folder in leave_out}
    for path in paths:
        if os.path.isdir(path):
            yield from _folder_files(path, recursive, excluded)
        else:
            yield Found(path)


def unsearched(paths: Sequence[str], recursive: bool, leave_out: Iterable[str] = ()) -> int:
    """How many subfolders of the folders in `paths` a scan without `recursive`
    leaves out (`leave_out` folders not counted)."""
    if recursive:
        return 0
    excluded = {os.path.realpath(folder) for folder in leave_out}
    count = 0
    for folder in dict.fromkeys(os.path.realpath(path) for path in paths if os.path.isdir(path)):
        for _, subfolders, _ in os.walk(folder):
            count += sum(os.path.join(folder, name) not in excluded for name in subfolders)
            break
    return count


def _folder_files(folder: str, recursive: bool, excluded: set[str]) -> Iterator[Found]:
    for current, subfolders, names in os.walk(folder):
        subfolders[:] = sorted(
            name for name in subfolders if os.path.realpath(os.path.join(current, name)) not in excluded
        )
        for name in sorted(names):
            if is_subtitle(name) and not name.startswith(RESULT_TAG):
                yield Found(os.path.join(current, name), folder)
        if not recursive:
            return
