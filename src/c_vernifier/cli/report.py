"""What a rewriting run prints: a line per file and the counts, or one JSON document.

Text: files that were (or in a dry run would be) written go to standard
output with the number of cues changed; skipped and failed files go to
standard error with their reason and what the engine printed for them.
JSON: one object on standard output, ``{"dry_run", "files", "changed",
"unchanged", "skipped", "failed"}`` (and ``"cancelled"`` when a stopped run
left files); each file is ``{"input", "result", "status", "cues_changed",
"message"}``, plus ``"keys"`` in a dry run. A dry run also lists the keys
that changed no cue of any file, in text below the files and as
``"unmatched_keys"`` in JSON, and names those that an earlier key left
nothing to change (``"shadowed_keys"``: ``{"key", "by", "cues"}``); another
run gives those one line on standard error. A byte of a name that is not UTF-8 is written
as the escape of its surrogate (``\\udce9``), which
``os.fsencode(json.loads(...))`` turns back into the name's bytes.
"""

from __future__ import annotations

import json
import re
from collections.abc import Mapping, Sequence
from typing import TextIO

from c_vernifier.rewrite import preview
from c_vernifier.rewrite.planning import Outcome, Status

__all__ = ["STATUSES", "counts", "write_guesses", "write_json", "write_shadowed", "write_text"]

STATUSES = (Status.CHANGED, Status.UNCHANGED, Status.SKIPPED, Status.FAILED)
_LONE_SURROGATE = re.compile("[\ud800-\udfff]")


def counts(outcomes: Sequence[Outcome]) -> dict[str, int]:
    """The files of each status; "cancelled" only when a stopped run left some."""
    totals = {
        status.value: sum(outcome.status is status for outcome in outcomes) for status in (*STATUSES, Status.CANCELLED)
    }
    if not totals[Status.CANCELLED]:
        del totals[Status.CANCELLED]
    return totals


def _cues(outcome: Outcome) -> str:
    if outcome.cues_changed is None:
        return ""
    if outcome.cues_changed == 0:
        return "no cue changed"
    return f"{outcome.cues_changed} of {outcome.cues} cue{'s' if outcome.cues != 1 else ''} changed"


def _headline(outcome: Outcome, dry_run: bool) -> str:
    verb = {Status.CHANGED: "would rewrite" if dry_run else "rewrote", Status.UNCHANGED: "unchanged"}[outcome.status]
    line = f"{verb} {outcome.source}"
    if outcome.result and outcome.result != outcome.source:
        line += f" -> {outcome.result}"
    details = "; ".join(part for part in (_cues(outcome), outcome.message) if part)
    return f"{line}: {details}" if details else line


def _indented(text: str) -> str:
    return "".join(f"    {line}\n" for line in text.splitlines())


def write_text(
    outcomes: Sequence[Outcome],
    out: TextIO,
    err: TextIO,
    *,
    dry_run: bool,
    verbose: bool,
    quiet: bool,
    colour: bool,
    unmatched: Sequence[str] = (),
    shadowed: Sequence[tuple[str, str, int]] = (),
) -> None:
    """One line per file (keys and diff below it), then the counts; `quiet` keeps only problems.

    A dry run names each key of `shadowed` below the keys that changed
    nothing; another run gives them one line on standard error."""
    for outcome in outcomes:
        if outcome.status is Status.CANCELLED:  # counted below
            continue
        if outcome.status in (Status.SKIPPED, Status.FAILED):
            err.write(f"{outcome.status}: {outcome.source}: {outcome.message}\n")
            err.write(_indented(outcome.diagnostics))
            continue
        if quiet:
            continue
        out.write(_headline(outcome, dry_run) + "\n")
        for key, count in outcome.keys:
            out.write(f"    {count:>4}  {preview.printable(key)}\n")
        if verbose:
            out.write(_indented(outcome.diagnostics))
        if outcome.diff:
            out.write(preview.colour_diff(outcome.diff) if colour else outcome.diff)
    err.flush()
    if unmatched and not quiet:
        out.write(f"{len(unmatched)} key{'s' if len(unmatched) != 1 else ''} changed nothing:\n")
        out.writelines(f"          {preview.printable(key)}\n" for key in unmatched)
    if shadowed and not quiet:
        write_shadowed(shadowed, out if dry_run else err, dry_run=dry_run)
    if not quiet:
        totals = ", ".join(f"{count} {status}" for status, count in counts(outcomes).items())
        out.write(f"dry run, nothing written: {totals}\n" if dry_run else totals + "\n")
    out.flush()


def write_shadowed(shadowed: Sequence[tuple[str, str, int]], stream: TextIO, *, dry_run: bool) -> None:
    """The keys an earlier key left nothing to change: one line each in a dry run, else one line in all."""
    if dry_run:
        stream.writelines(preview.shadow_line(*entry) + "\n" for entry in shadowed)
    elif len(shadowed) == 1:
        stream.write(f"vernify: {preview.shadow_line(*shadowed[0])}\n")
    else:
        keys = len({key for key, _, _ in shadowed})
        stream.write(
            f"vernify: {keys} key{'s' if keys != 1 else ''} changed nothing because an earlier key took "
            "their matches; --dry-run names them\n"
        )
    stream.flush()


def write_guesses(outcomes: Sequence[Outcome], err: TextIO) -> None:
    """The encodings --encoding auto guessed, one line per file: shown whatever else is."""
    for outcome in outcomes:
        if outcome.detected:
            err.write(f"vernify: {outcome.source}: read as {outcome.detected} (detected)\n")
    err.flush()


def engines_line(engines: Mapping[str, int]) -> str:
    """How many keys each matcher serves, e.g. "keys by matcher: 180 plain, 18 pcre2, 2 std::regex"."""
    return "keys by matcher: " + ", ".join(f"{count} {name}" for name, count in engines.items())


def unbounded_line(keys: Sequence[str]) -> str:
    """The keys std::regex serves, which nothing bounds, e.g. 'keys without a bound (std::regex): "(a|aa)*c(?=)"'."""
    return "keys without a bound (std::regex): " + ", ".join(json.dumps(key, ensure_ascii=False) for key in keys)


def _with_diagnostics(outcome: Outcome) -> str:
    lines = [line.strip() for line in outcome.diagnostics.splitlines() if line.strip()]
    if outcome.status is not Status.FAILED or not lines:
        return outcome.message
    return f"{outcome.message} ({' / '.join(lines)})"


def write_json(
    outcomes: Sequence[Outcome],
    out: TextIO,
    *,
    dry_run: bool,
    unmatched: Sequence[str] = (),
    shadowed: Sequence[tuple[str, str, int]] = (),
) -> None:
    files = []
    for outcome in outcomes:
        entry: dict[str, object] = {
            "input": outcome.source,
            "result": outcome.result or None,
            "status": outcome.status.value,
            "cues_changed": outcome.cues_changed,
            "message": _with_diagnostics(outcome),
        }
        if dry_run:
            entry["keys"] = dict(outcome.keys)
        files.append(entry)
    document: dict[str, object] = {"dry_run": dry_run, "files": files, **counts(outcomes)}
    if dry_run:
        document["unmatched_keys"] = list(unmatched)
        document["shadowed_keys"] = [{"key": key, "by": by, "cues": cues} for key, by, cues in shadowed]
    text = json.dumps(document, ensure_ascii=False, indent=2)
    # bytes of names that are not UTF-8 come as lone surrogates: escaped, the text stays UTF-8
    out.write(_LONE_SURROGATE.sub(lambda found: f"\\u{ord(found[0]):04x}", text) + "\n")
    out.flush()
