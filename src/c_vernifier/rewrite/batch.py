"""Rewriting many subtitle files: one job per file, run in worker processes.

A job reads its input, decodes it when it is in a legacy encoding, rewrites
it in memory in one engine pass (``Rewriter.rewrite_subtitle``), encodes an
overwrite result back into the input's encoding, and puts the result in
place (:mod:`c_vernifier.rewrite.outputs`) unless it is a dry run. Counts, keys and
diffs come from the engine's list of cues.
"""

from __future__ import annotations

import json
import os
import sys
from collections.abc import Callable, Iterable, Sequence
from dataclasses import dataclass, replace
from typing import TYPE_CHECKING, Protocol

from c_vernifier import encodings, formats
from c_vernifier.encodings import EncodingProblem
from c_vernifier.file_helpers import FileState, one_line, read_with_state
from c_vernifier.rewrite import interruption, outputs, preview, words_check
from c_vernifier.rewrite.planning import Job, Outcome, Status

if TYPE_CHECKING:
    import concurrent.futures
    from types import TracebackType

    from c_vernifier import SubtitleCue, SubtitleResult

__all__ = ["choose_workers", "engine_still_running", "rewrite", "run_jobs"]

# One worker process costs about as much to start (interpreter, package, words)
# as the engine takes for this much input; below it another worker only slows the run.
BYTES_PER_WORKER = 8 * 1024 * 1024
# When one process does the work: threads that write results (each mostly waits
# for the disk to confirm a write; the file system confirms several at once),
# and the results waiting for them at most.
_WRITERS = 4
_WRITES_AHEAD = 16
# How often the main thread, waiting for the engine, looks for a stop request.
_STOP_POLL_SECONDS = 0.05
# How long workers may go on after a stop request before they are killed.
_STOP_GRACE_SECONDS = 1.0
_ENGINE_THREAD = "vernify-engine"


@dataclass
class _Produced:
    data: bytes
    cues: list[SubtitleCue]  # in file order
    changed: int  # how many cue texts the words changed
    key_counts: tuple[tuple[str, int], ...]
    notes: str
    is_subtitle: bool  # False: no cue time line (SubRip, WebVTT) or no events section (ASS)
    shadowed: tuple[tuple[str, str, int], ...]

    def named(self) -> list[tuple[str, str, str]]:
        """(name, text before, text after) of each cue, named as in the modify result."""
        names = cue_names((cue.number, cue.position) for cue in self.cues)
        return [(name, cue.before, cue.after) for name, cue in zip(names, self.cues)]


@dataclass(frozen=True)
class Ready:
    """A result to put in place, and the state of the input it was made from."""

    data: bytes
    read_state: FileState


def rewrite(job: Job) -> Outcome:
    """Rewrites one file; never raises for a problem of the file itself."""
    outcome, ready = prepare(job)
    return outcome if ready is None else put_in_place(job, ready, outcome)


def prepare(job: Job) -> tuple[Outcome, Ready | None]:
    """The outcome of rewriting one file, and the result when it is to be put
    in place (see :func:`put_in_place`); nothing is written here. A dry run
    previews a file whose result exists, and says so."""
    settings = job.settings
    destination = settings.destination
    exists = not (destination.in_place or destination.force) and os.path.lexists(job.result)
    if exists and not settings.dry_run:
        return _exists(job), None
    try:
        data, read_state = read_with_state(job.source)
    except OSError as error:
        return Outcome(job.source, Status.FAILED, message=one_line(error)), None
    kind = formats.kind_of(job.source) or formats.SubtitleKind.SRT
    try:
        choice = encodings.choose(data, settings.encoding)
        text = data if choice.encoding is None else encodings.decode(data, choice.encoding).encode("utf-8")
        produced = _produce(text, kind, job)
        if settings.mode == "modify":
            produced.data = modify_document(produced.named())
        elif not produced.changed:
            produced.data = data  # byte for byte, whatever the encoding
        elif choice.encoding is not None:
            produced.data = _encode_back(produced, choice.encoding, kind)
    except (EncodingProblem, ValueError) as failure:
        return Outcome(job.source, Status.FAILED, message=_without_name(one_line(failure), job.source)), None
    if not produced.is_subtitle:
        return Outcome(job.source, Status.SKIPPED, message=_not_a_subtitle(kind), diagnostics=produced.notes), None
    outcome = _described(job, produced, choice)
    if exists:
        return replace(outcome, message=_joined(outcome.message, f"{job.result} exists: skipped without --force")), None
    if settings.dry_run or outcome.status is Status.FAILED:
        return outcome, None
    return outcome, Ready(produced.data, read_state)


def _produce(data: bytes, kind: formats.SubtitleKind, job: Job) -> _Produced:
    """The engine's result for `data`; ValueError (with the file's name) when it cannot rewrite it."""
    settings = job.settings
    result: SubtitleResult = words_check.rule(settings.words, settings.order).rewrite_subtitle(
        data,
        kind.core,
        rewrite_markup=settings.rewrite_markup,
        name=_printable_name(job.source),
        shadows=settings.shadows,
    )
    changed = sum(cue.before != cue.after for cue in result.cues)
    return _Produced(
        result.data,
        result.cues,
        changed,
        result.key_counts,
        "\n".join(result.notes),
        result.is_subtitle,
        result.shadowed,
    )


def _not_a_subtitle(kind: formats.SubtitleKind) -> str:
    missing = "no events section" if kind is formats.SubtitleKind.ASS else "no cue time line"
    return f"not a subtitle file: {missing}; nothing was written"


def _printable_name(path: str) -> str:
    """`path` for messages: a byte that is not UTF-8 shown as an escape."""
    return os.fsencode(path).decode("utf-8", "backslashreplace")


def _without_name(message: str, path: str) -> str:
    """`message` without the file's name in front: the report names the file."""
    name = _printable_name(path)
    if message.startswith((name + ": ", name + ", ")):
        return message[len(name) + 2 :]
    return message


def cue_names(cues: Iterable[tuple[str, int]]) -> list[str]:
    """One distinct name per (number, position) cue: its number (SubRip), event
    position (ASS) or identifier (WebVTT), else its position; the second cue
    named 1 is ``"1#2"``, the third ``"1#3"``."""
    seen: dict[str, int] = {}
    names = []
    for given, position in cues:
        number = given or str(position)
        count = seen.get(number, 0) + 1
        seen[number] = count
        names.append(number if count == 1 else f"{number}#{count}")
    return names


def modify_document(cues: Sequence[tuple[str, str, str]]) -> bytes:
    """The modify result: one member per cue, its name and rewritten text, in file order."""
    if not cues:
        return b"{}"
    members = ",\n".join(f"  {_json_string(name)} : {_json_string(after)}" for name, _, after in cues)
    return ("{\n" + members + "\n}").encode("utf-8")


def _json_string(text: str) -> str:
    return json.dumps(text, ensure_ascii=False)


def _encode_back(produced: _Produced, encoding: str, kind: formats.SubtitleKind) -> bytes:
    return encodings.encode_back(produced.data.decode("utf-8"), encoding, kind.core)


def _described(job: Job, produced: _Produced, choice: encodings.Choice) -> Outcome:
    settings = job.settings
    changed = produced.changed
    outcome = Outcome(
        job.source,
        Status.CHANGED if changed else Status.UNCHANGED,
        result=job.result,
        cues_changed=changed,
        cues=len(produced.cues),
        message=choice.describe(),
        diagnostics=produced.notes,
        detected=(choice.encoding or "") if choice.detected else "",
    )
    if settings.dry_run and changed:
        outcome = replace(outcome, keys=preview.most_first(produced.key_counts))
    if settings.shadows:
        used = tuple(key for key, count in produced.key_counts if count)
        outcome = replace(outcome, keys_used=used, shadowed=produced.shadowed)
    if settings.diff and changed:
        outcome = replace(outcome, diff=preview.cue_diff(produced.named(), job.source, job.result))
    return outcome


def put_in_place(job: Job, ready: Ready, outcome: Outcome) -> Outcome:
    """`outcome` once `ready` is written as the result of `job` (or why it was not)."""
    destination = job.settings.destination
    try:
        if destination.in_place:
            if outcome.status is Status.UNCHANGED:
                return replace(outcome, result="", message=_joined(outcome.message, "left as it was"))
            return _replace_input(job, ready, outcome)
        outputs.place(ready.data, os.path.abspath(job.result), replace=destination.force)
    except outputs.ResultExists:
        return _exists(job)
    except outputs.InputChanged as changed:
        return replace(outcome, status=Status.FAILED, result="", message=changed.strerror or "")
    except outputs.BackupProblem as problem:
        message = f"{job.source}{outputs.BACKUP_SUFFIX} {problem.strerror}; nothing was written"
        return replace(outcome, status=Status.FAILED, result="", message=message)
    except OSError as error:
        return replace(
            outcome, status=Status.FAILED, result="", message=f"cannot write {job.result}: {one_line(error)}"
        )
    return outcome


def _replace_input(job: Job, ready: Ready, outcome: Outcome) -> Outcome:
    """Writes through a link to its file (the link stays); the backup goes beside the name given.
    The file must still be the one that was read."""
    target = os.path.realpath(job.source)
    backup = os.path.abspath(job.source) + outputs.BACKUP_SUFFIX if job.settings.destination.backup else None
    backed_up = outputs.place(ready.data, target, like=target, backup=backup, unchanged=ready.read_state)
    if backup is None:
        return outcome
    note = f"kept as {job.source}{outputs.BACKUP_SUFFIX}" if backed_up else "an earlier backup was kept"
    return replace(outcome, message=_joined(outcome.message, note))


def _exists(job: Job) -> Outcome:
    return Outcome(job.source, Status.SKIPPED, message=f"{job.result} exists; --force replaces it")


def _joined(*notes: str) -> str:
    return "; ".join(note for note in notes if note)


def choose_workers(jobs: Sequence[Job], requested: int | None) -> int:
    """`requested` processes (at most one per job), or by default as many as the
    work pays for: one per BYTES_PER_WORKER of input, at most one per core."""
    if requested is not None:
        return max(1, min(requested, len(jobs)))
    size = 0
    for job in jobs:
        try:
            size += os.stat(job.source).st_size
        except OSError:
            pass  # the job reports it
    return max(1, min(os.process_cpu_count() or 1, len(jobs), size // BYTES_PER_WORKER))


def run_jobs(planned: Sequence[Job | Outcome], workers: int | None, progress: bool) -> tuple[list[Outcome], int | None]:
    """Runs the jobs of `planned`, in `workers` processes (None: as the work
    pays for, see :func:`choose_workers`).

    Returns one outcome per entry of `planned`, in its order, and the signal
    that stopped the run, if any: jobs not started by then are "cancelled".
    """
    jobs = [(index, item) for index, item in enumerate(planned) if isinstance(item, Job)]
    outcomes: list[Outcome | None] = [item if isinstance(item, Outcome) else None for item in planned]
    count = choose_workers([job for _, job in jobs], workers)
    with (
        interruption.stop_requests() as stop,
        _progress_bar(len(jobs), progress) as bar,
    ):
        if count <= 1:
            _run_here(jobs, outcomes, bar.update, stop)
        else:
            _run_in_pool(jobs, count, outcomes, bar.update, stop)
    return [outcome for outcome in outcomes if outcome is not None], stop.signal


def _run_here(
    jobs: list[tuple[int, Job]],
    outcomes: list[Outcome | None],
    advance: Callable[[], object],
    stop: interruption.StopRequest,
) -> None:
    """Runs the jobs in this process: the engine in a thread of its own, the
    writing (which waits for the disk) in threads beside it, so the two
    overlap and the main thread stays free to act on a stop request."""
    from concurrent.futures import ThreadPoolExecutor

    engine = ThreadPoolExecutor(1, thread_name_prefix=_ENGINE_THREAD)
    abandoned = False
    with ThreadPoolExecutor(_WRITERS, thread_name_prefix="vernify-writer") as writer:
        placing = []
        for index, job in jobs:
            if stop:
                outcomes[index] = _cancelled(job)
                advance()
                continue
            prepared = _prepared(engine, job, stop)
            if prepared is None:
                abandoned = True
                outcomes[index] = Outcome(
                    job.source, Status.CANCELLED, message="stopped while rewriting; nothing written"
                )
                advance()
                continue
            outcome, ready = prepared
            if ready is None:
                outcomes[index] = outcome
                advance()
            else:
                placing.append((index, writer.submit(put_in_place, job, ready, outcome)))
            while placing and (placing[0][1].done() or len(placing) > _WRITES_AHEAD):
                index, future = placing.pop(0)
                outcomes[index] = future.result()
                advance()
        for index, future in placing:
            outcomes[index] = future.result()
            advance()
    engine.shutdown(wait=not abandoned)


def _prepared(
    engine: concurrent.futures.Executor, job: Job, stop: interruption.StopRequest
) -> tuple[Outcome, Ready | None] | None:
    """prepare(job) on the engine thread, or None when a stop request comes
    first: a key that backtracks without bound is left running there."""
    import concurrent.futures

    future = engine.submit(prepare, job)
    while True:
        try:
            return future.result(timeout=_STOP_POLL_SECONDS)
        except concurrent.futures.TimeoutError:
            if stop:
                return None


def engine_still_running() -> bool:
    """Whether a stopped run left an engine call running (the process must
    then end without waiting for it: see os._exit)."""
    import threading

    return any(thread.name.startswith(_ENGINE_THREAD) and thread.is_alive() for thread in threading.enumerate())


class _Bar(Protocol):
    """What a run asks of a progress bar."""

    def __enter__(self) -> _Bar: ...

    def __exit__(
        self, exc_type: type[BaseException] | None, exc: BaseException | None, tb: TracebackType | None, /
    ) -> None: ...

    def update(self) -> object: ...


class _NoBar:
    def __enter__(self) -> _NoBar:
        return self

    def __exit__(self, *exc: object) -> None:
        pass

    def update(self) -> None:
        pass


def _progress_bar(total: int, shown: bool) -> _Bar:
    """A progress bar on standard error, or one that shows nothing (and costs no import)."""
    if not shown:
        return _NoBar()
    from tqdm import tqdm

    return tqdm(total=total, unit="file", file=sys.stderr)


def _cancelled(job: Job) -> Outcome:
    return Outcome(job.source, Status.CANCELLED, message="not started")


def _run_in_pool(
    jobs: list[tuple[int, Job]],
    workers: int,
    outcomes: list[Outcome | None],
    advance: Callable[[], object],
    stop: interruption.StopRequest,
) -> None:
    """Runs the engine in worker processes and writes the results here, so a
    worker can be ended at any time without leaving a file half-written: on a
    stop request, jobs no worker has taken are cancelled, and workers still
    busy after _STOP_GRACE_SECONDS (a key that backtracks without bound) are
    killed, their files not written."""
    import concurrent.futures
    import multiprocessing
    from concurrent.futures import ThreadPoolExecutor

    # Spawned workers start clean: no inherited threads or locks of this process.
    context = multiprocessing.get_context("spawn")
    pool = concurrent.futures.ProcessPoolExecutor(
        workers, mp_context=context, initializer=interruption.ignore_stop_signals
    )
    stuck: set[concurrent.futures.Future[tuple[Outcome, Ready | None]]] = set()
    try:
        with ThreadPoolExecutor(_WRITERS, thread_name_prefix="vernify-writer") as writer:
            with interruption.signals_held():  # workers start during the first submissions
                futures = {pool.submit(prepare, job): (index, job) for index, job in jobs}
            placing: list[tuple[int, concurrent.futures.Future[Outcome]]] = []
            stuck = _collect(futures, writer, placing, outcomes, advance, stop)
            for future in stuck:
                index, job = futures[future]
                outcomes[index] = Outcome(
                    job.source, Status.CANCELLED, message="stopped while rewriting; nothing written"
                )
                advance()
            for index, placed in placing:
                outcomes[index] = placed.result()
                advance()
    finally:
        if stuck:
            for process in multiprocessing.active_children():
                process.kill()
        pool.shutdown(wait=True, cancel_futures=True)


def _collect(
    futures: dict[concurrent.futures.Future[tuple[Outcome, Ready | None]], tuple[int, Job]],
    writer: concurrent.futures.Executor,
    placing: list[tuple[int, concurrent.futures.Future[Outcome]]],
    outcomes: list[Outcome | None],
    advance: Callable[[], object],
    stop: interruption.StopRequest,
) -> set[concurrent.futures.Future[tuple[Outcome, Ready | None]]]:
    """Takes the workers' results as they come, handing each to be put in
    place; returns the jobs still in a worker when the stop grace ran out."""
    import concurrent.futures
    import time

    waiting = set(futures)
    stopped_at: float | None = None
    while waiting:
        done, waiting = concurrent.futures.wait(waiting, timeout=_STOP_POLL_SECONDS, return_when="FIRST_COMPLETED")
        for future in done:
            index, job = futures[future]
            outcome, ready = _prepared_by_worker(future, job)
            if ready is None:
                outcomes[index] = outcome
                advance()
            else:
                placing.append((index, writer.submit(put_in_place, job, ready, outcome)))
        if stop and stopped_at is None:
            stopped_at = time.monotonic()
            for future in waiting:
                future.cancel()  # only those no worker has taken yet
        elif stopped_at is not None and time.monotonic() - stopped_at > _STOP_GRACE_SECONDS:
            break
    stuck = set()
    for future in waiting:
        if future.cancelled():
            index, job = futures[future]
            outcomes[index] = _cancelled(job)
            advance()
        else:
            stuck.add(future)
    return stuck


def _prepared_by_worker(
    future: concurrent.futures.Future[tuple[Outcome, Ready | None]], job: Job
) -> tuple[Outcome, Ready | None]:
    if future.cancelled():
        return _cancelled(job), None
    try:
        return future.result()
    except Exception as error:  # a worker that died takes its job with it
        return Outcome(job.source, Status.FAILED, message=f"worker failed: {error}"), None
