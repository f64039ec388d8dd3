"""Turning the command line's paths into jobs, before anything is written.

Each input is planned once. A file named directly is skipped, with the
reason, when it is not a subtitle file or is a result: of an earlier run
(``"[Vernified] ..."``) or of another input of this run (``ep01.en.srt``
next to ``ep01.srt`` with the template ``{stem}.en{ext}``); folder scans
leave such files out silently. Two inputs that would get one result, or a
result that would replace its own input outside in-place mode, stop the
whole run with :class:`Collision` before any file is touched.
"""

from __future__ import annotations

import os
from collections.abc import Iterable, Sequence
from dataclasses import dataclass

from c_vernifier import discovery, outputs
from c_vernifier.discovery import RESULT_TAG, Found

__all__ = ["Collision", "Job", "Outcome", "Settings", "plan"]


class Collision(ValueError):
    """Two inputs would be written to one result, or a result would replace its input."""


@dataclass(frozen=True)
class Settings:
    """What every job of a run shares."""

    mode: str  # "overwrite" or "modify"
    words: str  # absolute, since workers work elsewhere
    destination: outputs.Destination = outputs.Destination()
    encoding: str | None = None  # a codec name, "auto", or None for UTF-8 files
    dry_run: bool = False
    diff: bool = False
    order: str = "bytes"  # the keys' order: "bytes" or "file"


@dataclass(frozen=True)
class Job:
    """One file to rewrite; `source` and `result` are paths as the user sees them."""

    settings: Settings
    source: str
    result: str


@dataclass(frozen=True)
class Outcome:
    source: str
    status: str  # "changed", "unchanged", "skipped" or "failed"
    result: str = ""  # the result's path; empty when nothing was or would be written
    cues_changed: int | None = None
    cues: int | None = None
    message: str = ""  # the reason of a skip or failure, or notes on a good one
    diagnostics: str = ""  # what the engine printed for this file
    keys: tuple[tuple[str, int], ...] = ()  # keys that changed cues, with match counts (dry runs)
    diff: str = ""
    detected: str = ""  # the encoding --encoding auto guessed for it


def plan(settings: Settings, paths: Sequence[str], recursive: bool) -> list[Job | Outcome]:
    """Jobs for the files to rewrite and outcomes for those that are not, in the order met."""
    destination = settings.destination
    leave_out = [destination.out] if destination.out is not None else []
    found = _unique(discovery.find(paths, recursive, leave_out))
    results = {
        os.path.abspath(_result(item, settings)): item.path for item in found if discovery.is_subtitle(item.path)
    }
    planned: list[Job | Outcome] = []
    taken: dict[str, str] = {}
    for item in found:
        outcome = _not_to_rewrite(item.path)
        if outcome is not None:
            planned.append(outcome)
            continue
        absolute = os.path.abspath(item.path)
        producer = results.get(absolute)
        if producer is not None and os.path.abspath(producer) != absolute and not destination.in_place:
            if item.root is None:
                planned.append(Outcome(item.path, "skipped", message=f"a result of {producer}"))
            continue
        result = _result(item, settings)
        _check_collision(item.path, result, taken, destination)
        planned.append(Job(settings, item.path, result))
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


def _not_to_rewrite(path: str) -> Outcome | None:
    name = os.path.basename(path)
    if not os.path.lexists(path):
        return Outcome(path, "failed", message="no such file or directory")
    if name.startswith(RESULT_TAG):
        return Outcome(path, "skipped", message="already a rewritten result")
    if not discovery.is_subtitle(name):
        return Outcome(path, "skipped", message="not a subtitle file (.srt, .ass or .ssa)")
    return None


def _check_collision(source: str, result: str, taken: dict[str, str], destination: outputs.Destination) -> None:
    key = os.path.abspath(result)
    if key == os.path.abspath(source) and not destination.in_place:
        raise Collision(f"the result of {source} would replace it; use --in-place to replace inputs")
    other = taken.setdefault(key, source)
    if other != source:
        raise Collision(f"{other} and {source} would both be written to {result}")
