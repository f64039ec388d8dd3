"""The ``vernify`` command: rewrite subtitle files, pair two tracks, or merge them.

Exit status: 0 when every file was rewritten or left unchanged (or the
pairing was printed, the merged file written), 1 when a file failed or was
skipped (or a track could not be read), 2 for usage errors, an unusable
words file, an unusable margin and results that would collide.
"""

from __future__ import annotations

import argparse
import os
import sys
from collections.abc import Sequence

from c_vernifier import batch, merge, outputs, pair_formats, planning, report, words_check
from c_vernifier.options import USAGE_ERROR, build_parser
from c_vernifier.pairing import Pairing, pair
from c_vernifier.track_input import Track, open_track

__all__ = ["main"]

EXIT_OK, EXIT_FAILED, EXIT_USAGE = 0, 1, USAGE_ERROR


def _fail(message: str, status: int) -> int:
    print(f"vernify: {message}", file=sys.stderr)
    return status


def _destination(args: argparse.Namespace) -> outputs.Destination | str:
    """The results' destination, or a usage problem."""
    in_place, no_backup = getattr(args, "in_place", False), getattr(args, "no_backup", False)
    if in_place and (args.out is not None or args.name is not None):
        return "--in-place cannot go with --out or --name"
    if no_backup and not in_place:
        return "--no-backup only goes with --in-place"
    return outputs.Destination(out=args.out, template=args.name, in_place=in_place, backup=not no_backup)


def rewrite_command(args: argparse.Namespace) -> int:
    destination = _destination(args)
    if isinstance(destination, str):
        return _fail(destination, EXIT_USAGE)
    problem = words_check.problem(args.words)
    if problem is not None:
        return _fail(problem, EXIT_USAGE)
    settings = planning.Settings(
        mode=args.command,
        words=os.path.abspath(args.words),
        destination=destination,
        encoding=args.encoding,
        dry_run=args.dry_run,
        diff=args.diff,
    )
    try:
        planned = planning.plan(settings, args.files, args.recursive)
    except planning.Collision as collision:
        return _fail(f"{collision}; nothing was written", EXIT_USAGE)
    if args.dry_run and args.verbose and not args.json and not args.quiet:
        print(report.engines_line(words_check.engines(args.words)), flush=True)
    outcomes = batch.run_jobs(planned, args.jobs, progress=sys.stderr.isatty() and not args.quiet)
    if args.json:
        report.write_json(outcomes, sys.stdout, dry_run=args.dry_run)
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
        )
    good = all(outcome.status in ("changed", "unchanged") for outcome in outcomes)
    return EXIT_OK if good else EXIT_FAILED


def _set_margin(margin: int | None) -> str | None:
    """Loads the pairing module with `margin`; returns a usage problem, if any."""
    if margin is not None:
        if "c_vernifier.cue_align" in sys.modules and os.environ.get("PAIR_MARGIN") != str(margin):
            return "--margin cannot change: the pairing module is already loaded"
        # read once, when the module is first imported
        os.environ["PAIR_MARGIN"] = str(margin)
    try:
        from c_vernifier import cue_align  # noqa: F401
    except ValueError as error:  # an unusable PAIR_MARGIN
        return str(error)
    return None


def _read_tracks(args: argparse.Namespace) -> tuple[Track, Track] | int:
    """Both tracks, or the exit status once the problem is reported."""
    tracks = []
    for path in (args.track_a, args.track_b):
        try:
            track = open_track(path, args.encoding)
        except OSError as error:
            return _fail(f"cannot read {error.filename}: {error.strerror}", EXIT_FAILED)
        except ValueError as error:
            return _fail(str(error), EXIT_FAILED)
        if track.choice.detected:
            print(f"vernify: {path}: {track.choice.describe()}", file=sys.stderr)
        tracks.append(track)
    return tracks[0], tracks[1]


def _paired(args: argparse.Namespace) -> tuple[Track, Track, Pairing] | int:
    problem = _set_margin(args.margin)
    if problem is not None:
        return _fail(problem, EXIT_USAGE)
    tracks = _read_tracks(args)
    if isinstance(tracks, int):
        return tracks
    try:
        pairing = pair(tracks[0].cues, tracks[1].cues)
    except OverflowError:
        return _fail("a cue time is too large to pair (over 596 hours)", EXIT_FAILED)
    return tracks[0], tracks[1], pairing


def pair_command(args: argparse.Namespace) -> int:
    paired = _paired(args)
    if isinstance(paired, int):
        return paired
    _, _, pairing = paired
    groups = pairing.with_unmatched() if args.unmatched else pairing.groups()
    if args.format == "json":
        print(pair_formats.format_json(groups), end="")
    elif args.format == "csv":
        print(pair_formats.format_csv(groups), end="")
    else:
        print(pair_formats.format_table(groups, args.track_a, args.track_b), end="")
    return EXIT_OK


def merge_command(args: argparse.Namespace) -> int:
    out_kind = os.path.splitext(args.output)[1].lower()
    if out_kind not in (".srt", ".ass"):
        return _fail(f"{args.output}: the merged file must end in .srt or .ass", EXIT_USAGE)
    if os.path.abspath(args.output) in (os.path.abspath(args.track_a), os.path.abspath(args.track_b)):
        return _fail(f"{args.output}: the merged file would replace a track it is made from", EXIT_USAGE)
    paired = _paired(args)
    if isinstance(paired, int):
        return paired
    track_a, track_b, pairing = paired
    result = merge.entries(pairing, track_a.kind, track_b.kind)
    if out_kind == ".srt":
        text = merge.render_srt(result, args.top)
    else:
        colours = {name: value for name in ("colour_a", "colour_b") if (value := getattr(args, name))}
        look = merge.Look(top=args.top, size_a=args.size_a, size_b=args.size_b, **colours)
        info = track_a.text if track_a.kind == "ass" else None
        text = merge.render_ass(result, look, info)
    try:
        outputs.place(text.encode("utf-8"), os.path.abspath(args.output))
    except OSError as error:
        return _fail(f"cannot write {args.output}: {error.strerror}", EXIT_FAILED)
    alone = len(result) - len(pairing.members)
    print(f"merged {args.track_a} and {args.track_b} -> {args.output}: {len(result)} cues ({alone} alone)")
    return EXIT_OK


_COMMANDS = {"pair": pair_command, "merge": merge_command, "overwrite": rewrite_command, "modify": rewrite_command}


def main(argv: Sequence[str] | None = None) -> int:
    args = build_parser().parse_args(argv)
    try:
        return _COMMANDS[args.command](args)
    except KeyboardInterrupt:
        return _fail("interrupted", 130)
    except BrokenPipeError:
        # The reader went away (| head); keep the interpreter's final flush quiet.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return EXIT_FAILED
