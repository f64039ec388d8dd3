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
from collections.abc import Callable, Sequence
from typing import NoReturn

from c_vernifier import __version__, batch, encodings, merge, outputs, pair_formats, planning, report, words_check
from c_vernifier.pairing import Pairing, pair
from c_vernifier.track_input import Track, open_track

__all__ = ["main"]

EXIT_OK, EXIT_FAILED, EXIT_USAGE = 0, 1, 2
INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1

_TOP_EXAMPLES = """\
examples:
  vernify overwrite words.json ep01.srt ep02.ass
  vernify overwrite words.json --in-place --recursive season1/
  vernify modify words.json --dry-run --diff season1/
  vernify pair ep01.srt ep01.ass --format table
  vernify merge ep01.en.srt ep01.ja.srt -o ep01.en-ja.ass

Run 'vernify COMMAND --help' for the options of a command."""

_REWRITE_NOTES = """\
By default each result is written beside its input, named {result}.
A directory contributes its .srt, .ass and .ssa files, endings in any
case (its whole tree with --recursive); files already named
"[Vernified] ..." and results of other inputs are left out, so a second
run does not rewrite results. The words file is checked before any file
is touched, and results that would collide stop the run before anything
is written. Every result is written to a temporary file and renamed into
place. A file where no cue changed is reported "unchanged".
Template fields for --name: {{stem}} (ep01), {{ext}} (the result's ending,
{ext}) and {{name}} (ep01.srt).{extra}

Exit status: 0 every file rewritten or unchanged, 1 a file failed or was
skipped, 2 usage error, unusable words file or colliding results.

examples:
  vernify {command} words.json ep01.srt
  vernify {command} words.json --jobs 4 --recursive season1/
  vernify {command} words.json --dry-run --diff season1/
  vernify {command} words.json --out rewritten/ --name "{{stem}}.en{{ext}}" season1/
  vernify {command} words.json --encoding auto --json old/*.srt"""

_REWRITE_COMMANDS = {
    "overwrite": (
        "write rewritten copies of SubRip and ASS files",
        '"[Vernified] <name>"',
        ".srt, .ass or .ssa as the input",
        "\nWith --in-place an input is replaced by its result, after being kept\n"
        "as <name>.orig (an existing backup is never replaced); an input where\n"
        "no cue changed is left as it was. With --encoding, an input is\n"
        "decoded in that encoding and its result written back in it.",
    ),
    "modify": (
        "write the rewritten cue texts of each file as JSON",
        '"[Vernified] <stem>.json"',
        ".json",
        "\nResults are UTF-8 JSON, also for inputs read with --encoding.",
    ),
}

_PAIR_NOTES = """\
Each track is read into cues (times in milliseconds) and cues of A are
grouped with the cues of B that overlap them or start or end within the
margin of them. JSON output is the list of groups, each with "start",
"end", "original" (cues of A) and "reference" (cues of B); CSV output has
one row per cue: group, track (A or B), start, end, text. With
--unmatched, each cue that pairs with nothing is a group of its own, with
the other side empty, in time order with the rest.

Exit status: 0 printed, 1 a track could not be read, 2 usage error.

examples:
  vernify pair ep01.srt ep01.ass
  vernify pair ep01.srt ep01.ass --margin 250 --format table
  vernify pair en.srt ja.srt --unmatched --format csv > alignment.csv"""

_MERGE_NOTES = """\
Each group of cues that pair becomes one cue spanning the group, with the
top track's lines above the other's; a cue that pairs with nothing is kept
alone at its own times, so no line of either track is lost. Formatting
tags of ASS inputs are left out. The result's format follows the ending
of OUT: an ASS result has one style per track (A and B) and carries A's
script info when A is an ASS script.

Exit status: 0 written, 1 a track could not be read or OUT not written,
2 usage error.

examples:
  vernify merge ep01.en.srt ep01.ja.srt -o ep01.en-ja.srt
  vernify merge ep01.en.ass ep01.ja.srt -o ep01.bilingual.ass --top a --size-b 40
  vernify merge en.srt ja.srt -o both.ass --color-b "#80ff80" --encoding auto"""


class _Parser(argparse.ArgumentParser):
    """Reports a usage error on one line."""

    def error(self, message: str) -> NoReturn:
        self.exit(EXIT_USAGE, f"{self.prog}: error: {message} (see '{self.prog} --help')\n")


def _job_count(text: str) -> int:
    try:
        value = int(text)
    except ValueError:
        value = 0
    if value < 1:
        raise argparse.ArgumentTypeError(f"expected a whole number of at least 1, got {text!r}")
    return value


def _margin(text: str) -> int:
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"expected a whole number of milliseconds, got {text!r}") from None
    if not INT32_MIN <= value <= INT32_MAX:
        raise argparse.ArgumentTypeError(f"{value} is out of range")
    return value


def _checked[T](convert: Callable[[str], T]) -> Callable[[str], T]:
    """`convert` for argparse: its ValueError becomes a usage error with the same message."""

    def parse(text: str) -> T:
        try:
            return convert(text)
        except ValueError as error:
            raise argparse.ArgumentTypeError(str(error)) from None

    return parse


def _template(text: str) -> str:
    try:
        outputs.check_template(text)
    except outputs.TemplateError as error:
        raise ValueError(f"{text!r}: {error}") from None
    return text


def _size(text: str) -> float:
    try:
        value = float(text)
    except ValueError:
        value = 0.0
    if not 0 < value < 10000:
        raise argparse.ArgumentTypeError(f"expected a font size above 0, got {text!r}")
    return value


_ENCODING_HELP = "encoding of files without a byte order mark (a name such as cp1252, or auto to detect it)"


def _add_rewrite_command(commands: argparse._SubParsersAction[_Parser], command: str) -> None:
    summary, result, ext, extra = _REWRITE_COMMANDS[command]
    sub = commands.add_parser(
        command,
        help=summary,
        description=summary[0].upper() + summary[1:] + ".",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog=_REWRITE_NOTES.format(command=command, result=result, ext=ext, extra=extra),
    )
    sub.add_argument("words", metavar="WORDS", help="JSON file of pattern -> replacement")
    sub.add_argument("files", metavar="FILE", nargs="+", help=".srt, .ass or .ssa file, or a directory")
    sub.add_argument(
        "-r", "--recursive", action="store_true", help="walk directories' whole trees, not just their own files"
    )
    sub.add_argument(
        "-j",
        "--jobs",
        type=_job_count,
        default=os.process_cpu_count() or 1,
        metavar="N",
        help="rewrite in N processes (default: the number of cores)",
    )
    where = sub.add_argument_group("where results go")
    where.add_argument("--out", metavar="DIR", help="write results into DIR, the trees of given folders mirrored")
    where.add_argument(
        "--name", type=_checked(_template), metavar="TEMPLATE", help='name results, e.g. "{stem}.en{ext}"'
    )
    if command == "overwrite":  # a JSON result cannot stand in for a subtitle file
        where.add_argument("--in-place", action="store_true", help="replace each input, keeping it as <name>.orig")
        where.add_argument("--no-backup", action="store_true", help="with --in-place: keep no .orig copy")
    sub.add_argument("--dry-run", action="store_true", help="write nothing; show what would change")
    sub.add_argument("--diff", action="store_true", help="show a diff of the changed cue texts")
    sub.add_argument("--encoding", type=_checked(encodings.known), metavar="NAME|auto", help=_ENCODING_HELP)
    shown = sub.add_mutually_exclusive_group()
    shown.add_argument("-q", "--quiet", action="store_true", help="print only skipped and failed files")
    shown.add_argument("--json", action="store_true", help="print a JSON summary on standard output")
    sub.add_argument(
        "-v", "--verbose", action="store_true", help="also show what the engine printed for rewritten files"
    )


def _add_track_arguments(sub: argparse.ArgumentParser) -> None:
    sub.add_argument("track_a", metavar="A", help="first track (.srt, .ass or .ssa)")
    sub.add_argument("track_b", metavar="B", help="second track (.srt, .ass or .ssa)")
    sub.add_argument(
        "--margin", type=_margin, metavar="MS", help="tolerance in milliseconds (default: $PAIR_MARGIN, else 1000)"
    )
    sub.add_argument("--encoding", type=_checked(encodings.known), metavar="NAME|auto", help=_ENCODING_HELP)


def build_parser() -> argparse.ArgumentParser:
    formatter = argparse.RawDescriptionHelpFormatter
    parser = _Parser(
        prog="vernify",
        formatter_class=formatter,
        epilog=_TOP_EXAMPLES,
        description="Rewrite subtitle files with a words file, or pair or merge two tracks.",
    )
    parser.add_argument("--version", action="version", version=f"%(prog)s {__version__}")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")
    for command in _REWRITE_COMMANDS:
        _add_rewrite_command(commands, command)
    pair_parser = commands.add_parser(
        "pair",
        help="pair the cues of two tracks",
        description="Pair the cues of two subtitle tracks.",
        formatter_class=formatter,
        epilog=_PAIR_NOTES,
    )
    _add_track_arguments(pair_parser)
    pair_parser.add_argument(
        "--format", choices=("json", "table", "csv"), default="json", help="output format (default: json)"
    )
    pair_parser.add_argument("--unmatched", action="store_true", help="also show the cues that pair with nothing")
    merge_parser = commands.add_parser(
        "merge",
        help="write one bilingual file from two tracks",
        description="Write one bilingual subtitle file from two tracks.",
        formatter_class=formatter,
        epilog=_MERGE_NOTES,
    )
    _add_track_arguments(merge_parser)
    merge_parser.add_argument("-o", "--output", required=True, metavar="OUT", help="result, ending in .srt or .ass")
    merge_parser.add_argument("--top", choices=("a", "b"), default="b", help="track shown above (default: b)")
    looks = merge_parser.add_argument_group("ASS result")
    for track in ("a", "b"):
        looks.add_argument(f"--size-{track}", type=_size, metavar="PT", help=f"font size of track {track.upper()}")
        looks.add_argument(
            f"--color-{track}",
            f"--colour-{track}",
            dest=f"colour_{track}",
            type=_checked(merge.ass_colour),
            metavar="#RRGGBB",
            help=f"text colour of track {track.upper()}",
        )
    return parser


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
        info = track_a.text() if track_a.kind == "ass" else None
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
