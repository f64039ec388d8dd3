"""The ``vernify`` command: rewrite subtitle files, pair or merge two tracks, retime a track.

Exit status: 0 when every file was rewritten or left unchanged (or the
pairing was printed or drawn, the merged or retimed file written), 1 when a
file failed or was skipped (or a track could not be read, two tracks could
not be synced, a picture not written, or no subtitle file was found), 2
for usage errors, an unusable words file, an unusable margin and results
that would collide or replace an input, 130 when SIGINT or SIGTERM stopped
a run.
"""

from __future__ import annotations

import argparse
import io
import os
import sys
from collections.abc import Sequence
from typing import TYPE_CHECKING, TextIO

from c_vernifier import formats
from c_vernifier.cli import report
from c_vernifier.cli.options import USAGE_ERROR, build_parser, joined_values
from c_vernifier.pairing import Pairing
from c_vernifier.rewrite import batch, discovery, outputs, planning, preview, words_check
from c_vernifier.rewrite.planning import Status
from c_vernifier.tracks import merge, pair_formats, retime, syncing
from c_vernifier.tracks.timemap import SyncRefused, TimeMap
from c_vernifier.tracks.track_input import Track, open_track

if TYPE_CHECKING:
    from c_vernifier.tracks import pair_plot

__all__ = ["main"]

EXIT_OK, EXIT_FAILED, EXIT_USAGE, EXIT_INTERRUPTED = 0, 1, USAGE_ERROR, 130


def _fail(message: str, status: int) -> int:
    print(f"vernify: {message}", file=sys.stderr)
    return status


class _Stop(Exception):
    """Ends the command with `status` once main has said the message."""

    def __init__(self, message: str, status: int) -> None:
        super().__init__(message)
        self.status = status


def _exit_now(status: int) -> None:
    """Ends the process at once, after flushing: a key without a bound is still
    running in the engine thread, and waiting for it could take forever."""
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.flush()
        except (OSError, ValueError):
            pass
    os._exit(status)


def _destination(args: argparse.Namespace) -> outputs.Destination:
    """The results' destination; _Stop for a usage problem."""
    in_place, no_backup = getattr(args, "in_place", False), getattr(args, "no_backup", False)
    if in_place and (args.out is not None or args.name is not None):
        raise _Stop("--in-place cannot go with --out or --name", EXIT_USAGE)
    if no_backup and not in_place:
        raise _Stop("--no-backup only goes with --in-place", EXIT_USAGE)
    return outputs.Destination(
        out=args.out, template=args.name, in_place=in_place, backup=not no_backup, force=args.force
    )


def rewrite_command(args: argparse.Namespace) -> int:
    destination = _destination(args)
    problem = words_check.problem(args.words, args.order)
    if problem is not None:
        return _fail(problem, EXIT_USAGE)
    settings = planning.Settings(
        mode=args.command,
        words=os.path.abspath(args.words),
        destination=destination,
        encoding=args.encoding,
        dry_run=args.dry_run,
        diff=args.diff,
        order=args.order,
        rewrite_markup=args.rewrite_markup,
        shadows=not args.quiet,  # only shown when not quiet
    )
    try:
        planned = planning.plan(settings, args.files, args.recursive)
    except planning.Collision as collision:
        return _fail(f"{collision}; nothing was written", EXIT_USAGE)
    _note_unsearched(args.files, args.recursive, args.out)
    if not planned:
        if args.json:
            report.write_json([], sys.stdout, dry_run=args.dry_run)
        return _fail("no subtitle files found", EXIT_FAILED)
    if args.dry_run and args.verbose and not args.json and not args.quiet:
        print(report.engines_line(words_check.engines(settings.words, args.order)), flush=True)
        unbounded = words_check.unbounded_keys(settings.words, args.order)
        if unbounded:
            print(report.unbounded_line(unbounded), flush=True)
    outcomes, stopped_by = batch.run_jobs(planned, args.jobs, progress=sys.stderr.isatty() and not args.quiet)
    report.write_guesses(outcomes, sys.stderr)
    unmatched = preview.unmatched_keys(words_check.keys(settings.words, args.order), outcomes) if args.dry_run else ()
    shadowed = preview.shadowed_keys(outcomes)
    if args.json:
        report.write_json(outcomes, sys.stdout, dry_run=args.dry_run, unmatched=unmatched, shadowed=shadowed)
        if shadowed and not args.dry_run:
            report.write_shadowed(shadowed, sys.stderr, dry_run=False)
    else:
        colour = sys.stdout.isatty() and "NO_COLOR" not in os.environ
        report.write_text(
            outcomes,
            sys.stdout,
            sys.stderr,
            dry_run=args.dry_run,
            verbose=args.verbose,
            quiet=args.quiet,
            colour=colour,
            unmatched=unmatched,
            shadowed=shadowed,
        )
    if stopped_by is not None:
        cancelled = sum(outcome.status is Status.CANCELLED for outcome in outcomes)
        status = _fail(f"interrupted; {cancelled} file{'s' if cancelled != 1 else ''} not started", EXIT_INTERRUPTED)
        if batch.engine_still_running():
            _exit_now(status)
        return status
    good = all(outcome.status in (Status.CHANGED, Status.UNCHANGED) for outcome in outcomes)
    return EXIT_OK if good else EXIT_FAILED


def _note_unsearched(paths: Sequence[str], recursive: bool, out: str | None) -> None:
    count = discovery.unsearched(paths, recursive, [out] if out is not None else [])
    if count == 1:
        print("vernify: 1 subfolder not searched; --recursive reads it", file=sys.stderr)
    elif count:
        print(f"vernify: {count} subfolders not searched; --recursive reads them", file=sys.stderr)


def _set_margin(margin: int | None) -> None:
    """Loads the pairing module with `margin`; _Stop for a usage problem."""
    if margin is not None:
        if "c_vernifier.cue_align" in sys.modules and os.environ.get("PAIR_MARGIN") != str(margin):
            raise _Stop("--margin cannot change: the pairing module is already loaded", EXIT_USAGE)
        # read once, when the module is first imported
        os.environ["PAIR_MARGIN"] = str(margin)
    try:
        from c_vernifier import cue_align  # noqa: F401
    except ValueError as error:  # an unusable PAIR_MARGIN
        raise _Stop(str(error), EXIT_USAGE) from None


def _read_track(path: str, encoding: str | None) -> Track:
    """The track; _Stop when it cannot be read."""
    try:
        track = open_track(path, encoding)
    except OSError as error:
        raise _Stop(f"cannot read {error.filename}: {error.strerror}", EXIT_FAILED) from None
    except ValueError as error:
        raise _Stop(str(error), EXIT_FAILED) from None
    if track.choice.detected:
        print(f"vernify: {path}: {track.choice.describe()}", file=sys.stderr)
    return track


def _read_tracks(args: argparse.Namespace) -> tuple[Track, Track]:
    """Both tracks; _Stop when one cannot be read."""
    track_a = _read_track(args.track_a, args.encoding_a or args.encoding)
    return track_a, _read_track(args.track_b, args.encoding_b or args.encoding)


def _synced(reference: Track, target: Track, args: argparse.Namespace) -> TimeMap:
    """The map of `target` onto `reference`; _Stop when it is refused."""
    options = {name: getattr(args, name) for name in ("cuts", "framerate", "min_score") if hasattr(args, name)}
    try:
        return syncing.sync(reference.cues, target.cues, **options)
    except SyncRefused as refused:
        message = f"cannot sync {target.path} to {reference.path}: {refused}; nothing was written"
        raise _Stop(message, EXIT_FAILED) from None
    except ValueError as error:
        raise _Stop(f"{error}; nothing was written", EXIT_FAILED) from None


def _paired(args: argparse.Namespace) -> tuple[Track, Track, Pairing, TimeMap | None]:
    if args.margin is not None and args.rule != "described":
        raise _Stop("--margin only goes with --rule described", EXIT_USAGE)
    if args.rule == "described":
        _set_margin(args.margin)
    track_a, track_b = _read_tracks(args)
    cues_b, timemap = track_b.cues, None
    if args.sync:
        timemap = _synced(track_a, track_b, args)
        cues_b = timemap.apply(cues_b)
    try:
        pairing = syncing.pair(track_a.cues, cues_b, rule=args.rule)
    except OverflowError:
        raise _Stop("a cue time is too large to pair (over 596 hours)", EXIT_FAILED) from None
    return track_a, track_b, pairing, timemap


def _input_paths(args: argparse.Namespace) -> list[str]:
    return [path for path in (args.track_a, getattr(args, "track_b", None)) if path is not None]


def _check_output(args: argparse.Namespace, path: str, clash: str) -> None:
    """_Stop when `path` may not be written from the input tracks; `clash` says
    what writing over a track would do."""
    tracks = [outputs.file_identity(track) for track in _input_paths(args)]
    if outputs.file_identity(path) in tracks:
        raise _Stop(f"{path}: {clash}", EXIT_USAGE)
    if not args.force and os.path.lexists(path):
        raise _Stop(f"{path} exists; --force replaces it", EXIT_FAILED)


def _write_output(text: str | bytes, path: str, force: bool) -> None:
    """Puts `text` (UTF-8 unless already bytes) at `path` whole; _Stop when it could not."""
    data = text.encode("utf-8") if isinstance(text, str) else text
    try:
        outputs.place(data, os.path.abspath(path), replace=force)
    except outputs.ResultExists:
        raise _Stop(f"{path} exists; --force replaces it", EXIT_FAILED) from None
    except OSError as error:
        raise _Stop(f"cannot write {path}: {error.strerror}", EXIT_FAILED) from None


def _plot(args: argparse.Namespace, pairing: Pairing, timemap: TimeMap | None, kind: pair_plot.PlotFormat) -> None:
    from c_vernifier.tracks import pair_plot

    text = pair_plot.render(pairing, args.track_a, args.track_b, kind, pair_plot.cut_marks(timemap))
    _write_output(text, args.plot, args.force)
    if args.format is None:
        groups, alone_a, alone_b = len(pairing.members), len(pairing.unmatched("a")), len(pairing.unmatched("b"))
        print(
            f"drew {args.track_a} and {args.track_b} -> {args.plot}: {groups} group{'s' * (groups != 1)}, "
            f"{alone_a} cue{'s' * (alone_a != 1)} of A and {alone_b} of B pair with nothing; "
            f"{pair_formats.format_share(pairing)}"
        )


def _say_map(args: argparse.Namespace, timemap: TimeMap | None, stream: TextIO) -> None:
    if timemap is not None:
        print(f"synced {args.track_b} to {args.track_a}: {timemap}", file=stream)


def pair_command(args: argparse.Namespace) -> int:
    kind = None
    if args.plot is not None:
        from c_vernifier.tracks import pair_plot

        kind = pair_plot.plot_format(args.plot)
        if kind is None:
            return _fail(f"{args.plot}: the picture must end in .svg or .html", EXIT_USAGE)
        _check_output(args, args.plot, "the picture would replace a track it is drawn from")
    _, _, pairing, timemap = _paired(args)
    # The map goes where no data is printed: beside the picture's line, else to standard error.
    _say_map(args, timemap, sys.stdout if kind is not None and args.format is None else sys.stderr)
    if kind is not None:
        _plot(args, pairing, timemap, kind)
        if args.format is None:
            return EXIT_OK
    lone_too = args.unmatched or args.rule == "overlap"
    groups = pairing.with_unmatched() if lone_too else pairing.groups()
    if args.format == "csv":
        print(pair_formats.format_csv(groups), end="")
    elif args.format == "table":
        print(pair_formats.format_table(groups, args.track_a, args.track_b), end="")
        print(pair_formats.format_share(pairing))
    else:
        print(pair_formats.format_json(groups), end="")
    return EXIT_OK


def merge_command(args: argparse.Namespace) -> int:
    out_kind = formats.kind_of(args.output)
    if out_kind is None:
        return _fail(f"{args.output}: the merged file must end in {formats.endings_text()}", EXIT_USAGE)
    _check_output(args, args.output, "the merged file would replace a track it is made from")
    track_a, track_b, pairing, timemap = _paired(args)
    result = merge.entries(pairing, track_a.kind, track_b.kind)
    colours = {name: value for name in ("colour_a", "colour_b") if (value := getattr(args, name))}
    look = merge.Look(top=args.top, size_a=args.size_a, size_b=args.size_b, **colours)
    info = track_a.text if track_a.kind is formats.SubtitleKind.ASS else None
    try:
        text = merge.render(out_kind, result, look, info)
    except merge.TooLate as error:
        return _fail(f"{args.output}: {error}; nothing was written", EXIT_FAILED)
    _write_output(text, args.output, args.force)
    alone = len(result) - len(pairing.members)
    _say_map(args, timemap, sys.stdout)
    print(
        f"merged {args.track_a} and {args.track_b} -> {args.output}: {len(result)} cues ({alone} alone); "
        f"{pair_formats.format_share(pairing)}"
    )
    return EXIT_OK


def _check_retimed_output(args: argparse.Namespace, source: str) -> None:
    """_Stop when OUT may not hold `source` retimed."""
    kind, out_kind = formats.kind_of(source), formats.kind_of(args.output)
    if kind is not None and out_kind is not kind:
        raise _Stop(f"{args.output}: the result must end in {' or '.join(kind.endings)}, as {source}", EXIT_USAGE)
    _check_output(args, args.output, "the result would replace a track it is made from")


def _write_retimed(args: argparse.Namespace, track: Track, timemap: TimeMap) -> int:
    """Writes `track` retimed by `timemap` to OUT, then prints the map."""
    try:
        data = retime.retime_track(track, timemap)
    except ValueError as error:
        return _fail(f"{track.path}: {error}; nothing was written", EXIT_FAILED)
    _write_output(data, args.output, args.force)
    print(f"{timemap}\nretimed {track.path} -> {args.output}")
    return EXIT_OK


def sync_command(args: argparse.Namespace) -> int:
    _check_retimed_output(args, args.track_b)
    reference, target = _read_tracks(args)
    return _write_retimed(args, target, _synced(reference, target, args))


def shift_command(args: argparse.Namespace) -> int:
    if args.by is None and args.fps is None:
        return _fail("shift needs --by or --fps", EXIT_USAGE)
    _check_retimed_output(args, args.track_a)
    track = _read_track(args.track_a, args.encoding)
    timemap = TimeMap.shift(args.by or 0, args.fps)
    return _write_retimed(args, track, timemap)


_COMMANDS = {
    "pair": pair_command,
    "merge": merge_command,
    "sync": sync_command,
    "shift": shift_command,
    "overwrite": rewrite_command,
    "modify": rewrite_command,
}


def main(argv: Sequence[str] | None = None) -> int:
    args = build_parser().parse_args(joined_values(list(sys.argv[1:] if argv is None else argv)))
    for stream in (sys.stdout, sys.stderr):
        if isinstance(stream, io.TextIOWrapper):  # file names as the file system holds them
            stream.reconfigure(errors="surrogateescape")
    try:
        return _COMMANDS[args.command](args)
    except _Stop as stop:
        return _fail(str(stop), stop.status)
    except KeyboardInterrupt:  # before any file is written, or while reading tracks
        return _fail("interrupted", EXIT_INTERRUPTED)
    except BrokenPipeError:
        # The reader went away (| head); keep the interpreter's final flush quiet.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return EXIT_FAILED
