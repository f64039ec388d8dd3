"""Rewriting many subtitle files: discovery, worker processes and the summary.

The rewriting engine names its result after the path it is given and
resolves it against the working directory, so every file is rewritten with
its own directory as the working directory and its base name as the path:
the result lands beside the input. The engine also reports problems on the
process's own file descriptors 1 and 2; each call runs with both redirected
to a temporary file, so every file's lines stay with that file's outcome.
"""

from __future__ import annotations

import concurrent.futures
import contextlib
import multiprocessing
import os
import sys
import tempfile
from collections.abc import Callable, Iterator, Sequence
from dataclasses import dataclass
from typing import Literal, TextIO

from tqdm import tqdm

__all__ = ["Job", "Outcome", "RESULT_TAG", "check_words_file", "plan", "run_jobs", "write_summary"]

Mode = Literal["overwrite", "modify"]
Status = Literal["rewritten", "skipped", "failed"]

RESULT_TAG = "[Vernified] "
SUBTITLE_EXTENSIONS = (".srt", ".ass")
_PROBE_CUE = "1\n00:00:01,000 --> 00:00:02,000\nprobe\n"


@dataclass(frozen=True)
class Job:
    """One file to rewrite; `source` is the path as the user sees it."""

    mode: Mode
    words: str  # absolute, since workers change directory
    source: str
    directory: str  # absolute
    name: str


@dataclass(frozen=True)
class Outcome:
    source: str
    status: Status
    result: str = ""  # path of the written file, beside `source`
    reason: str = ""
    diagnostics: str = ""  # what the engine printed while rewriting this file


class _Captured:
    text = ""


@contextlib.contextmanager
def captured_output() -> Iterator[_Captured]:
    """Sends file descriptors 1 and 2 to a temporary file for the duration."""
    captured = _Captured()
    sys.stdout.flush()
    sys.stderr.flush()
    with tempfile.TemporaryFile() as sink:
        saved = os.dup(1), os.dup(2)
        try:
            os.dup2(sink.fileno(), 1)
            os.dup2(sink.fileno(), 2)
            yield captured
        finally:
            sys.stdout.flush()
            sys.stderr.flush()
            os.dup2(saved[0], 1)
            os.dup2(saved[1], 2)
            os.close(saved[0])
            os.close(saved[1])
            sink.seek(0)
            captured.text = sink.read().decode("utf-8", "replace")


@contextlib.contextmanager
def working_directory(path: str) -> Iterator[None]:
    previous = os.getcwd()
    os.chdir(path)
    try:
        yield
    finally:
        os.chdir(previous)


def _engine(mode: Mode) -> Callable[[str, str], str]:
    from c_vernifier import cue_rewrite

    return cue_rewrite.overwrite_subs if mode == "overwrite" else cue_rewrite.cue_rewrite_py


def check_words_file(words: str) -> str | None:
    """Rewrites a one-cue probe in a private directory with `words`.

    Returns None when the words file loads and its patterns compile, else
    the loader's message on one line. Nothing outside the private directory
    is touched.
    """
    words = os.path.abspath(words)
    with tempfile.TemporaryDirectory(prefix="vernify-probe-") as scratch:
        with open(os.path.join(scratch, "probe.srt"), "w", encoding="utf-8") as probe:
            probe.write(_PROBE_CUE)
        try:
            with working_directory(scratch), captured_output():
                _engine("overwrite")("probe.srt", words)
        except Exception as error:  # the engine's exceptions carry the loader's message
            return _one_line(error)
    return None


def result_name(name: str, mode: Mode) -> str:
    """The engine's result name for a base name ending in .srt or .ass."""
    if mode == "modify":
        name = os.path.splitext(name)[0] + ".json"
    return RESULT_TAG + name


def _directory_files(directory: str, recursive: bool) -> Iterator[str]:
    """Subtitle files below `directory`, results left out, in name order."""
    for root, subdirectories, names in os.walk(directory):
        subdirectories.sort()
        for name in sorted(names):
            if name.endswith(SUBTITLE_EXTENSIONS) and not name.startswith(RESULT_TAG):
                yield os.path.join(root, name)
        if not recursive:
            return


def _skip_reason(name: str) -> str | None:
    if name.startswith(RESULT_TAG):
        return "already a rewritten result"
    if not name.endswith(SUBTITLE_EXTENSIONS):
        return "not a .srt or .ass file"
    return None


def plan(mode: Mode, words: str, paths: Sequence[str], recursive: bool) -> list[Job | Outcome]:
    """Turns the command line's paths into jobs, and outcomes for files not run.

    A directory contributes its direct .srt and .ass files, or with
    `recursive` those of its whole tree; files named "[Vernified] ..." are
    results of an earlier run and are left out there. A file named
    explicitly is skipped, with the reason, when it is such a result or has
    another extension. Each file is planned once; in modify mode the second
    of two files that would share a result name (ep01.srt and ep01.ass) is
    skipped rather than let one result replace the other.
    """
    words = os.path.abspath(words)
    planned: list[Job | Outcome] = []
    seen: set[str] = set()
    results: dict[str, str] = {}
    for source in _expand(paths, recursive):
        # abspath, not realpath: a result goes beside the link that was named
        absolute = os.path.abspath(source)
        if absolute in seen:
            continue
        seen.add(absolute)
        if not os.path.exists(source):
            planned.append(Outcome(source, "failed", reason="no such file or directory"))
            continue
        directory, name = os.path.split(absolute)
        reason = _skip_reason(name)
        if reason is not None:
            planned.append(Outcome(source, "skipped", reason=reason))
            continue
        result = os.path.join(directory, result_name(name, mode))
        if result in results:
            planned.append(Outcome(source, "skipped", reason=f"its result would replace that of {results[result]}"))
            continue
        results[result] = source
        planned.append(Job(mode, words, source, directory, name))
    return planned


def _expand(paths: Sequence[str], recursive: bool) -> Iterator[str]:
    for path in paths:
        if os.path.isdir(path):
            yield from _directory_files(path, recursive)
        else:
            yield path


def _one_line(error: BaseException) -> str:
    if isinstance(error, OSError) and error.strerror:
        return error.strerror
    text = " ".join(line.strip() for line in str(error).splitlines() if line.strip())
    return text or type(error).__name__


def rewrite(job: Job) -> Outcome:
    """Rewrites one file in its own directory, keeping what the engine printed."""
    engine = _engine(job.mode)
    reason = ""
    with captured_output() as captured:
        try:
            with working_directory(job.directory):
                result = engine(job.name, job.words)
        except Exception as error:
            result, reason = "", _one_line(error)
    if not result:
        return Outcome(job.source, "failed", reason=reason or "no result written", diagnostics=captured.text)
    shown = os.path.join(os.path.dirname(job.source), result)
    return Outcome(job.source, "rewritten", result=shown, diagnostics=captured.text)


def run_jobs(planned: Sequence[Job | Outcome], workers: int, progress: bool) -> list[Outcome]:
    """Runs the jobs of `planned`, in `workers` processes when more than one.

    Returns one outcome per entry of `planned`, in its order.
    """
    jobs = [(index, item) for index, item in enumerate(planned) if isinstance(item, Job)]
    outcomes: list[Outcome | None] = [item if isinstance(item, Outcome) else None for item in planned]
    tqdm.monitor_interval = 0  # no refresh thread writing while descriptors are redirected
    with tqdm(total=len(jobs), unit="file", file=sys.stderr, disable=not progress) as bar:
        if workers <= 1 or len(jobs) <= 1:
            for index, job in jobs:
                outcomes[index] = rewrite(job)
                bar.update()
        else:
            _run_in_pool(jobs, min(workers, len(jobs)), outcomes, bar.update)
    return [outcome for outcome in outcomes if outcome is not None]


def _run_in_pool(
    jobs: list[tuple[int, Job]], workers: int, outcomes: list[Outcome | None], advance: Callable[[], object]
) -> None:
    # Spawned workers start clean: no inherited threads or locks of this process.
    context = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(workers, mp_context=context) as pool:
        futures = {pool.submit(rewrite, job): (index, job) for index, job in jobs}
        for future in concurrent.futures.as_completed(futures):
            index, job = futures[future]
            try:
                outcomes[index] = future.result()
            except Exception as error:  # a worker that died takes its job with it
                outcomes[index] = Outcome(job.source, "failed", reason=f"worker failed: {error}")
            advance()


def _indented(diagnostics: str) -> str:
    return "".join(f"    {line}\n" for line in diagnostics.splitlines())


def write_summary(outcomes: Sequence[Outcome], out: TextIO, err: TextIO, verbose: bool) -> None:
    """Rewritten files on `out`, skipped and failed ones on `err`, then the counts."""
    for outcome in outcomes:
        if outcome.status == "rewritten":
            out.write(f"rewrote {outcome.source} -> {outcome.result}\n")
            if verbose:
                out.write(_indented(outcome.diagnostics))
        else:
            err.write(f"{outcome.status}: {outcome.source}: {outcome.reason}\n")
            err.write(_indented(outcome.diagnostics))
    err.flush()
    counts = {
        status: sum(outcome.status == status for outcome in outcomes) for status in ("rewritten", "skipped", "failed")
    }
    out.write(", ".join(f"{count} {status}" for status, count in counts.items()) + "\n")
    out.flush()
