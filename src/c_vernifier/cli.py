"""The ``vernify`` command: rewrite subtitle files, or pair the cues of two tracks.

Exit status: 0 when every file was rewritten (or the pairing was printed),
1 when a file failed or was skipped (or a track could not be read), 2 for
usage errors, an unusable words file and an unusable margin.
"""

from __future__ import annotations

import argparse
import json
import os
import shutil
import sys
from collections.abc import Sequence
from itertools import zip_longest
from typing import TYPE_CHECKING, NoReturn

from c_vernifier import __version__, batch
from c_vernifier.tracks import read_track

if TYPE_CHECKING:
    from c_vernifier.shapes import CueResult, MatchResult

__all__ = ["main"]

EXIT_OK, EXIT_FAILED, EXIT_USAGE = 0, 1, 2
INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1

_TOP_EXAMPLES = """\
examples:
  vernify overwrite words.json ep01.srt ep02.ass
  vernify modify words.json --recursive season1/
  vernify pair ep01.srt ep01.ass --format table

Run 'vernify COMMAND --help' for the options of a command."""

_REWRITE_NOTES = """\
Each result is written beside its input, named {result}.
A directory contributes its .srt and .ass files (its whole tree with
--recursive); files already named "[Vernified] ..." are left out, so a
second run does not rewrite results. The words file is checked before any
file is touched.{extra}

Exit status: 0 every file rewritten, 1 a file failed or was skipped,
2 usage error or unusable words file.

examples:
  vernify {command} words.json ep01.srt
  vernify {command} words.json --jobs 4 --recursive season1/
  vernify {command} words.json -v subs/*.ass"""

_REWRITE_COMMANDS = {
    "overwrite": ("write rewritten copies of SubRip and ASS files", '"[Vernified] <name>"', ""),
    "modify": (
        "write the rewritten cue texts of each file as JSON",
        '"[Vernified] <stem>.json"',
        "\nWhen two files would share a result (ep01.srt and ep01.ass), the\n"
        "first one met is rewritten and the other is skipped.",
    ),
}

_PAIR_NOTES = """\
Each track is read into cues (times in milliseconds) and cues of A are
grouped with the cues of B that overlap them or start or end within the
margin of them. JSON output is the list of groups, each with "start",
"end", "original" (cues of A) and "reference" (cues of B).

Exit status: 0 printed, 1 a track could not be read, 2 usage error.

examples:
  vernify pair ep01.srt ep01.ass
  vernify pair ep01.srt ep01.ass --margin 250 --format table"""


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


def build_parser() -> argparse.ArgumentParser:
    formatter = argparse.RawDescriptionHelpFormatter
    parser = _Parser(
        prog="vernify",
        formatter_class=formatter,
        epilog=_TOP_EXAMPLES,
        description="Rewrite subtitle files with a words file, or pair two tracks.",
    )
    parser.add_argument("--version", action="version", version=f"%(prog)s {__version__}")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")
    for command, (summary, result, extra) in _REWRITE_COMMANDS.items():
        sub = commands.add_parser(
            command,
            help=summary,
            description=summary[0].upper() + summary[1:] + ".",
            formatter_class=formatter,
            epilog=_REWRITE_NOTES.format(command=command, result=result, extra=extra),
        )
        sub.add_argument("words", metavar="WORDS", help="JSON file of pattern -> replacement")
        sub.add_argument("files", metavar="FILE", nargs="+", help=".srt or .ass file, or a directory")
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
        sub.add_argument(
            "-v", "--verbose", action="store_true", help="also show what the engine printed for rewritten files"
        )
    pair = commands.add_parser(
        "pair",
        help="pair the cues of two tracks",
        description="Pair the cues of two .srt or .ass tracks.",
        formatter_class=formatter,
        epilog=_PAIR_NOTES,
    )
    pair.add_argument("track_a", metavar="A", help="first track (.srt or .ass)")
    pair.add_argument("track_b", metavar="B", help="second track (.srt or .ass)")
    pair.add_argument(
        "--margin", type=_margin, metavar="MS", help="tolerance in milliseconds (default: $PAIR_MARGIN, else 1000)"
    )
    pair.add_argument("--format", choices=("json", "table"), default="json", help="output format (default: json)")
    return parser


def _fail(message: str, status: int) -> int:
    print(f"vernify: {message}", file=sys.stderr)
    return status


def rewrite_command(args: argparse.Namespace) -> int:
    problem = batch.check_words_file(args.words)
    if problem is not None:
        return _fail(f"words file {args.words}: {problem}", EXIT_USAGE)
    planned = batch.plan(args.command, args.words, args.files, args.recursive)
    outcomes = batch.run_jobs(planned, args.jobs, progress=sys.stderr.isatty())
    batch.write_summary(outcomes, sys.stdout, sys.stderr, args.verbose)
    return EXIT_OK if all(outcome.status == "rewritten" for outcome in outcomes) else EXIT_FAILED


def pair_command(args: argparse.Namespace) -> int:
    if args.margin is not None:
        if "c_vernifier.cue_align" in sys.modules and os.environ.get("PAIR_MARGIN") != str(args.margin):
            return _fail("--margin cannot change: the pairing module is already loaded", EXIT_USAGE)
        # read once, when the module is first imported
        os.environ["PAIR_MARGIN"] = str(args.margin)
    try:
        track_a, track_b = read_track(args.track_a), read_track(args.track_b)
    except OSError as error:
        return _fail(f"cannot read {error.filename}: {error.strerror}", EXIT_FAILED)
    except ValueError as error:
        return _fail(str(error), EXIT_FAILED)
    try:
        from c_vernifier import cue_align
    except ValueError as error:  # an unusable PAIR_MARGIN
        return _fail(str(error), EXIT_USAGE)
    try:
        groups = cue_align.find_intersections(track_a, track_b)
    except OverflowError:
        return _fail("a cue time is too large to pair (over 596 hours)", EXIT_FAILED)
    if args.format == "json":
        print(json.dumps(groups, ensure_ascii=False, indent=2))
    else:
        print(format_table(groups, args.track_a, args.track_b), end="")
    return EXIT_OK


def format_time(ms: int) -> str:
    """Milliseconds as H:MM:SS.mmm."""
    sign = "-" if ms < 0 else ""
    seconds, millis = divmod(abs(ms), 1000)
    minutes, seconds = divmod(seconds, 60)
    hours, minutes = divmod(minutes, 60)
    return f"{sign}{hours}:{minutes:02}:{seconds:02}.{millis:03}"


def _fit(text: str, width: int) -> str:
    if len(text) > width:
        text = text[: width - 1].rstrip() + "\u2026"
    return text.ljust(width)


def format_table(groups: Sequence[MatchResult], name_a: str, name_b: str, width: int | None = None) -> str:
    """One block per group: its span, then its cues of A (left) beside those of B."""
    if width is None:
        columns = shutil.get_terminal_size((120, 24)).columns
        width = max(10, (columns - 57) // 2)  # text room once times and separators are placed
    side = 23 + 2 + width

    def cell(cue: CueResult | None) -> str:
        if cue is None:
            return " " * side
        span = f"{format_time(cue['start'])}-{format_time(cue['end'])}".ljust(23)
        return f"{span}  {_fit(cue['text'], width)}"

    lines = [f"  {_fit('A: ' + name_a, side)}  |  B: {name_b}"]
    for number, group in enumerate(groups, start=1):
        lines.append(f"group {number}  {format_time(group['start'])} - {format_time(group['end'])}")
        for left, right in zip_longest(group["original"], group["reference"]):
            lines.append(f"  {cell(left)}  |  {cell(right)}".rstrip())
    if not groups:
        lines.append("no groups")
    return "\n".join(lines) + "\n"


def main(argv: Sequence[str] | None = None) -> int:
    args = build_parser().parse_args(argv)
    try:
        if args.command == "pair":
            return pair_command(args)
        return rewrite_command(args)
    except KeyboardInterrupt:
        return _fail("interrupted", 130)
    except BrokenPipeError:
        # The reader went away (| head); keep the interpreter's final flush quiet.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return EXIT_FAILED
