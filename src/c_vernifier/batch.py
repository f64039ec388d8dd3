"""Rewriting many subtitle files: one job per file, run in worker processes.

A job reads its input, decodes it when its encoding is named, rewrites a
private copy (:mod:`c_vernifier.staging`), compares the cue texts before and
after, encodes an overwrite result back into the input's encoding, and puts
the result in place (:mod:`c_vernifier.outputs`) unless it is a dry run.
"""

from __future__ import annotations

import concurrent.futures
import functools
import json
import multiprocessing
import os
import sys
from collections.abc import Callable, Sequence
from dataclasses import dataclass, replace
from typing import TYPE_CHECKING

from tqdm import tqdm

from c_vernifier import encodings, interruption, key_order, outputs, preview
from c_vernifier.discovery import subtitle_kind
from c_vernifier.encodings import EncodingProblem
from c_vernifier.planning import Job, Outcome, Settings
from c_vernifier.staging import EngineFailure, Stage, one_line, read_regular_file

if TYPE_CHECKING:
    from c_vernifier import Rewriter

__all__ = ["rewrite", "run_jobs"]


@dataclass
class _Produced:
    data: bytes
    before: dict[str, str] | None  # cue texts; None when they could not be read
    after: dict[str, str] | None
    changed: bool


def rewrite(job: Job) -> Outcome:
    """Rewrites one file; never raises for a problem of the file itself."""
    settings = job.settings
    destination = settings.destination
    if not (destination.in_place or destination.force) and os.path.lexists(job.result):
        return _exists(job)
    try:
        data = read_regular_file(job.source)
    except OSError as error:
        return Outcome(job.source, "failed", message=one_line(error))
    try:
        choice = encodings.choose(data, settings.encoding)
        text = data if choice.encoding is None else encodings.decode(data, choice.encoding).encode("utf-8")
    except EncodingProblem as problem:
        return Outcome(job.source, "failed", message=str(problem))
    name = os.path.basename(job.source)
    kind = subtitle_kind(name) or "srt"
    stage = Stage(text, os.path.splitext(name)[0], kind)
    try:
        with stage:
            produced = _produce(stage, settings)
        if choice.encoding is not None and settings.mode == "overwrite":
            produced.data = _encode_back(produced.data, choice.encoding, kind)
    except (EngineFailure, EncodingProblem, OSError) as failure:
        return Outcome(job.source, "failed", message=one_line(failure), diagnostics=stage.diagnostics)
    outcome = _described(job, produced, choice, stage.diagnostics)
    if settings.dry_run or outcome.status == "failed":
        return outcome
    return _put_in_place(job, produced.data, outcome)


def _rewriter(settings: Settings) -> Rewriter:
    """The words file's rule, made again only when the file's bytes change;
    WordsError when it cannot be made."""
    try:
        with open(settings.words, "rb") as stream:
            content: bytes | None = stream.read()
    except OSError:
        content = None  # Rewriter tells why, naming the file
    return _made(settings.words, settings.order, content)


@functools.lru_cache(maxsize=1)
def _made(words: str, order: str, content: bytes | None) -> Rewriter:
    from c_vernifier import Rewriter

    return Rewriter(words, order=order)  # type: ignore[arg-type]


def _rewritten(texts: dict[str, str], settings: Settings) -> dict[str, str]:
    """`texts` after the words, as the modify mode gives them; EngineFailure
    when a result is not UTF-8, as the mode refuses it."""
    try:
        return dict(zip(texts, _rewriter(settings).rewrite_many(texts.values())))
    except ValueError as error:
        raise EngineFailure(one_line(error)) from None


def _engine_words(stage: Stage, settings: Settings) -> str:
    """The words file the engine is given: the user's, or for the file's own
    order a private copy that the engine applies in that order."""
    if settings.order == "bytes":
        return settings.words
    try:
        return stage.words(key_order.ordered_words(_rewriter(settings)))
    except ValueError as error:
        raise EngineFailure(one_line(error)) from None


def _produce(stage: Stage, settings: Settings) -> _Produced:
    data = stage.run(settings.mode, _engine_words(stage, settings))
    try:
        before = stage.cue_texts()
        after = json.loads(data) if settings.mode == "modify" else _rewritten(before, settings)
    except EngineFailure:
        if settings.mode == "modify":
            raise
        # The overwrite mode takes bytes the modify mode refuses (text that is not
        # UTF-8): tell a change from the result without rewriting.
        return _Produced(data, None, None, data != stage.run("overwrite", stage.no_words()))
    return _Produced(data, before, after, before != after)


def _encode_back(data: bytes, encoding: str, kind: str) -> bytes:
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        raise EncodingProblem("the rewritten text is not UTF-8, so it cannot be written back") from None
    return encodings.encode_back(text, encoding, kind)


def _described(job: Job, produced: _Produced, choice: encodings.Choice, diagnostics: str) -> Outcome:
    settings = job.settings
    status = "changed" if produced.changed else "unchanged"
    outcome = Outcome(
        job.source,
        status,
        result=job.result,
        message=choice.describe(),
        diagnostics=diagnostics,
        detected=(choice.encoding or "") if choice.detected else "",
    )
    if produced.before is None or produced.after is None:
        return replace(outcome, message=_joined(outcome.message, "cues not counted: not UTF-8 text"))
    before, after = produced.before, produced.after
    changed = preview.changed_cues(before, after)
    outcome = replace(outcome, cues_changed=len(changed), cues=len(before))
    if settings.dry_run and changed:
        try:
            outcome = replace(outcome, keys=tuple(preview.key_counts(_rewriter(settings), changed)))
        except ValueError as error:
            return replace(outcome, status="failed", message=one_line(error))
    if settings.diff and changed:
        outcome = replace(outcome, diff=preview.cue_diff(before, after, job.source, job.result))
    return outcome


def _put_in_place(job: Job, data: bytes, outcome: Outcome) -> Outcome:
    destination = job.settings.destination
    try:
        if destination.in_place:
            if outcome.status == "unchanged":
                return replace(outcome, result="", message=_joined(outcome.message, "left as it was"))
            return _replace_input(job, data, outcome)
        outputs.place(data, os.path.abspath(job.result), replace=destination.force)
    except outputs.ResultExists:
        return _exists(job)
    except outputs.BackupProblem as problem:
        message = f"{job.source}{outputs.BACKUP_SUFFIX} {problem.strerror}; nothing was written"
        return replace(outcome, status="failed", result="", message=message)
    except OSError as error:
        return replace(outcome, status="failed", result="", message=f"cannot write {job.result}: {one_line(error)}")
    return outcome


def _replace_input(job: Job, data: bytes, outcome: Outcome) -> Outcome:
    """Writes through a link to its file (the link stays); the backup goes beside the name given."""
    target = os.path.realpath(job.source)
    backup = os.path.abspath(job.source) + outputs.BACKUP_SUFFIX if job.settings.destination.backup else None
    backed_up = outputs.place(data, target, like=target, backup=backup)
    if backup is None:
        return outcome
    note = f"kept as {job.source}{outputs.BACKUP_SUFFIX}" if backed_up else "an earlier backup was kept"
    return replace(outcome, message=_joined(outcome.message, note))


def _exists(job: Job) -> Outcome:
    return Outcome(job.source, "skipped", message=f"{job.result} exists; --force replaces it")


def _joined(*notes: str) -> str:
    return "; ".join(note for note in notes if note)


def run_jobs(planned: Sequence[Job | Outcome], workers: int, progress: bool) -> tuple[list[Outcome], int | None]:
    """Runs the jobs of `planned`, in `workers` processes when more than one.

    Returns one outcome per entry of `planned`, in its order, and the signal
    that stopped the run, if any: jobs not started by then are "cancelled".
    """
    jobs = [(index, item) for index, item in enumerate(planned) if isinstance(item, Job)]
    outcomes: list[Outcome | None] = [item if isinstance(item, Outcome) else None for item in planned]
    tqdm.monitor_interval = 0  # no refresh thread writing while descriptors are redirected
    with (
        interruption.stop_requests() as stop,
        tqdm(total=len(jobs), unit="file", file=sys.stderr, disable=not progress) as bar,
    ):
        if workers <= 1 or len(jobs) <= 1:
            for index, job in jobs:
                outcomes[index] = _cancelled(job) if stop else rewrite(job)
                bar.update()
        else:
            _run_in_pool(jobs, min(workers, len(jobs)), outcomes, bar.update, stop)
    return [outcome for outcome in outcomes if outcome is not None], stop.signal


def _cancelled(job: Job) -> Outcome:
    return Outcome(job.source, "cancelled", message="not started")


def _run_in_pool(
    jobs: list[tuple[int, Job]],
    workers: int,
    outcomes: list[Outcome | None],
    advance: Callable[[], object],
    stop: interruption.StopRequest,
) -> None:
    # Spawned workers start clean: no inherited threads or locks of this process.
    context = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(
        workers, mp_context=context, initializer=interruption.ignore_stop_signals
    ) as pool:
        with interruption.signals_held():  # workers start during the first submissions
            futures = {pool.submit(rewrite, job): (index, job) for index, job in jobs}
        waiting = set(futures)
        while waiting:
            done, waiting = concurrent.futures.wait(waiting, timeout=0.2, return_when="FIRST_COMPLETED")
            for future in done:
                index, job = futures[future]
                outcomes[index] = _finished(future, job)
                advance()
            if stop:
                for future in waiting:
                    future.cancel()  # only those no worker has taken yet


def _finished(future: concurrent.futures.Future[Outcome], job: Job) -> Outcome:
    if future.cancelled():
        return _cancelled(job)
    try:
        return future.result()
    except Exception as error:  # a worker that died takes its job with it
        return Outcome(job.source, "failed", message=f"worker failed: {error}")
