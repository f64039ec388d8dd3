"""Turning the command line's paths into jobs, before anything is written.

Each input is planned once. A file named directly is skipped, with the
reason, when it is not a subtitle file (by its ending), is the words file
(whatever its name) or is named as a result of an earlier run
(``"[Vernified] ..."``). Results are compared with the inputs and with
each other by the files themselves (links resolved, device and inode): two
inputs that would get one result, or a result that would replace an input
(outside in-place mode, where each replaces its own) or the words file, stop
the whole run with :class:`Collision` before any file is touched.
"""

from __future__ import annotations

import os
from collections.abc import Iterable, Sequence
from dataclasses import dataclass
from enum import StrEnum

from c_vernifier import formats
from c_vernifier.rewrite import discovery, outputs
from c_vernifier.rewrite.discovery import RESULT_TAG, Found

__all__ = ["Collision", "Job", "Outcome", "Settings", "Status", "plan"]


class Collision(ValueError):
    """Two inputs would be written to one result, or a result would replace an input."""


@dataclass(frozen=True)
class Settings:
    """What every job of a run shares."""

    mode: str  # "overwrite" or "modify"
    words: str  # absolute, since workers work elsewhere
    destination: outputs.Destination = outputs.Destination()
    encoding: str | None = None  # a codec name, "auto", or None for UTF-8 files
    dry_run: bool = False
    diff: bool = False
    order: str = "file"  # the keys' order: "file" (as written) or "bytes"
    rewrite_markup: bool = False  # apply the words inside markup too
    shadows: bool = False  # find the keys an earlier key left nothing to change


@dataclass(frozen=True)
class Job:
    """One file to rewrite; `source` and `result` are paths as the user sees them."""

    settings: Settings
    source: str
    result: str


class Status(StrEnum):
    """What became of one file; the value is what the reports print."""

    CHANGED = "changed"
    UNCHANGED = "unchanged"
    SKIPPED = "skipped"
    FAILED = "failed"
    CANCELLED = "cancelled"  # not started, or stopped before anything was written


@dataclass(frozen=True)
class Outcome:
    source: str
    status: Status
    result: str = ""  # the result's path; empty when nothing was or would be written
    cues_changed: int | None = None
    cues: int | None = None
    message: str = ""  # the reason of a skip or failure, or notes on a good one
    diagnostics: str = ""  # what the engine printed for this file
    keys: tuple[tuple[str, int], ...] = ()  # keys that changed cues, with match counts (dry runs)
    diff: str = ""
    detected: str = ""  # the encoding --encoding auto guessed for it
    # with Settings.shadows: the keys that changed cues, and (key, earlier key,
    # cues) for keys that changed none because the earlier key changed them first
    keys_used: tuple[str, ...] = ()
    shadowed: tuple[tuple[str, str, int], ...] = ()


def plan(settings: Settings, paths: Sequence[str], recursive: bool) -> list[Job | Outcome]:
    """Jobs for the files to rewrite and outcomes for those that are not, in the order met."""
    destination = settings.destination
    leave_out = [destination.out] if destination.out is not None else []
    planned: list[Job | Outcome] = []
    words = outputs.file_identity(settings.words)
    for item in _unique(discovery.find(paths, recursive, leave_out)):
        outcome = _not_to_rewrite(item.path, words)
        planned.append(outcome if outcome is not None else Job(settings, item.path, _result(item, settings)))
    _check_collisions([job for job in planned if isinstance(job, Job)], settings)
    return planned


def _unique(found: Iterable[Found]) -> list[Found]:
    seen: set[str] = set()
    unique = []
    for item in found:
        # abspath, not realpath: a result goes beside the link that was named
        absolute = os.path.abspath(item.path)
        if absolute not in seen:
            seen.add(absolute)
            unique.append(item)
    return unique


def _result(item: Found, settings: Settings) -> str:
    return outputs.result_path(item, settings.mode, settings.destination)


def _not_to_rewrite(path: str, words: tuple[object, ...]) -> Outcome | None:
    name = os.path.basename(path)
    if not os.path.lexists(path):
        return Outcome(path, Status.FAILED, message="no such file or directory")
    if outputs.file_identity(path) == words:
        return Outcome(path, Status.SKIPPED, message="not a subtitle file: it is the words file")
    if name.startswith(RESULT_TAG):
        return Outcome(path, Status.SKIPPED, message="already a rewritten result")
    if not discovery.is_subtitle(name):
        return Outcome(path, Status.SKIPPED, message=f"not a subtitle file ({formats.endings_text()})")
    return None


def _check_collisions(jobs: Sequence[Job], settings: Settings) -> None:
    """Collision when a result would be an input (other than its own, in place), the
    words file, or another result."""
    inputs: dict[tuple[object, ...], str] = {outputs.file_identity(settings.words): settings.words}
    for job in jobs:
        inputs.setdefault(outputs.file_identity(job.source), job.source)
    in_place = settings.destination.in_place
    results: dict[tuple[object, ...], str] = {}
    for job in jobs:
        key = outputs.file_identity(job.result)
        replaced = inputs.get(key)
        if replaced is not None and not (in_place and key == outputs.file_identity(job.source)):
            if replaced == job.source:
                raise Collision(f"the result of {job.source} would replace it; use --in-place to replace inputs")
            raise Collision(f"the result of {job.source}, {job.result}, would replace the input {replaced}")
        other = results.setdefault(key, job.source)
        if other != job.source:
            raise Collision(f"{other} and {job.source} would both be written to {job.result}")
