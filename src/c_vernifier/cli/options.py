"""The command line of ``vernify``: its commands, options and help texts."""

from __future__ import annotations

import argparse
from collections.abc import Callable
from typing import TYPE_CHECKING, NoReturn

from c_vernifier import __version__, cue_sync, encodings, formats
from c_vernifier.rewrite import outputs
from c_vernifier.tracks import merge
from c_vernifier.tracks.syncing import RULES
from c_vernifier.tracks.timemap import COMMON_FPS, parse_fps, parse_shift

__all__ = ["USAGE_ERROR", "build_parser", "joined_values"]

USAGE_ERROR = 2
INT32_MAX = 2**31 - 1

_TOP_EXAMPLES = """\
examples:
  vernify overwrite words.json ep01.srt ep02.ass
  vernify overwrite words.json --in-place --recursive season1/
  vernify modify words.json --dry-run --diff season1/
  vernify pair ep01.srt ep01.ass --format table
  vernify merge ep01.en.srt ep01.ja.srt -o ep01.en-ja.ass
  vernify sync ep01.en.srt other-release.ja.srt -o ep01.ja.srt
  vernify shift ep01.ja.srt --by -2.5s -o ep01.ja.shifted.srt

Run 'vernify COMMAND --help' for the options of a command."""

_REWRITE_NOTES = """\
By default each result is written beside its input, named {result}.
A directory contributes its {endings} files, endings in any
case (its whole tree with --recursive); files already named
"[Vernified] ..." are left out. The words file is checked before any file
is touched (text after its object, an empty key or a key given twice stop
the run); results that would collide, or replace an input or the words
file (compared as files, links resolved), stop the run before anything is
written, whatever the options. A file that exists at a result's name is
skipped unless --force. Every result is written to a temporary file and
renamed into place. A file where no cue changed is reported "unchanged";
a dry run also lists the keys that changed nothing. Only cue texts
change, and markup ({{\\pos(...)}}, <font ...>) is not text unless
--rewrite-markup. Keys apply in the order the words file gives them
(--order file), each to the text the keys before it left, or in byte order
with --order bytes. A key that changed nothing because an earlier key took
its matches first is named (with --dry-run, each such key and the earlier
one; otherwise one line on standard error).
A file is read as UTF-8 or by its byte order mark; --encoding names the
encoding of the files that are not UTF-8 (without it they fail), and
--encoding auto guesses it when chardet and uchardet read it alike.
Ctrl-C or SIGTERM stops the run between files (exit status 130).
Template fields for --name: {{stem}} (ep01), {{ext}} (the result's ending,
{ext}) and {{name}} (ep01.srt).{extra}

Exit status: 0 every file rewritten or unchanged, 1 a file failed or was
skipped or none was found, 2 usage error, unusable words file or colliding
results, 130 interrupted.

examples:
  vernify {command} words.json ep01.srt
  vernify {command} words.json --jobs 4 --recursive season1/
  vernify {command} words.json --dry-run --diff season1/
  vernify {command} words.json --out rewritten/ --name "{{stem}}.en{{ext}}" season1/
  vernify {command} words.json --encoding auto --json old/*.srt"""

_REWRITE_COMMANDS = {
    "overwrite": (
        "write rewritten copies of SubRip, ASS and WebVTT files, each in its own format",
        '"[Vernified] <name>"',
        "the input's own",
        "\nWith --in-place an input is replaced by its result (through a link,\n"
        "its file; mode, owner and group kept), after being kept as\n"
        "<name>.orig (an existing backup is never replaced); an input where\n"
        "no cue changed is left as it was. An input read in the encoding\n"
        "--encoding names (or guesses) gets its result written back in it.",
    ),
    "modify": (
        "write the rewritten cue texts of SubRip, ASS and WebVTT files as JSON",
        '"[Vernified] <stem>.json"',
        ".json",
        "\nResults are UTF-8 JSON, also for inputs read with --encoding.",
    ),
}

_PAIR_NOTES = """\
Each track (SubRip, ASS or WebVTT) is read into cues (times in
milliseconds) and grouped by the pairing rule (--rule).
{rules}
JSON output is the list of groups, each with "start", "end", "original"
(cues of A) and "reference" (cues of B); CSV output has one row per cue:
group, track (A or B), start, end, text. Each cue that pairs with nothing
is a group of its own, with the other side empty, in time order with the
rest (with --rule described only when --unmatched is given). The table
ends with the share of cues paired.

With --plot FILE, the pairing is drawn instead of printed (printed as well
when --format is given): both tracks as two lanes on one time axis, one mark
per cue, each group's cues linked and the cues that pair with nothing in a
colour of their own. FILE.svg is a picture in rows of up to five minutes;
FILE.html is one page that needs no network, with the cue texts beside the
lanes and keys to zoom and move along the time axis.

Exit status: 0 printed or drawn, 1 a track could not be read, B could not
be synced or FILE not written, 2 usage error.

examples:
  vernify pair ep01.srt ep01.ass
  vernify pair ep01.srt ep01.ass --rule described --margin 250 --format table
  vernify pair film.en.srt film.ja.srt --sync --plot alignment.html
  vernify pair en.srt ja.srt --unmatched --format csv > alignment.csv
  vernify pair en.srt ja.srt --plot alignment.html"""

_MERGE_NOTES = """\
The tracks are SubRip, ASS or WebVTT files; the result is a SubRip, ASS
or WebVTT file, by the ending of OUT. Each track is read into cues and
grouped by the pairing rule (--rule).
{rules}
Each group of cues that pair becomes one cue spanning the group, with the
top track's lines above the other's; a cue that pairs with nothing is kept
alone at its own times, so no line of either track is lost. Override
blocks of ASS inputs are left out; SubRip text keeps its braces. No text
line of a SubRip result reads as a time line (an arrow or a time in the
text gets a zero-width space). The result's format follows the ending
of OUT: an ASS result has one style per track (A and B), carries A's
script info when A is an ASS script, and holds times below 100 hours.

OUT is never one of the tracks; an existing OUT is replaced only with
--force. The summary gives the share of cues paired.

Exit status: 0 written, 1 a track could not be read, B could not be synced
or OUT not written, 2 usage error.

examples:
  vernify merge ep01.en.srt ep01.ja.srt -o ep01.en-ja.srt
  vernify merge ep01.en.ass ep01.ja.srt -o ep01.bilingual.ass --top a --size-b 40
  vernify merge en.srt ja.srt -o both.ass --color-b "#80ff80" --encoding auto
  vernify merge film.en.srt other-release.ja.srt --sync -o film.en-ja.ass"""

_RULES = """\
  overlap (default): a cue of A and a cue of B pair when they overlap by
    at least {share} of the shorter one (a cue of no length: when the
    other holds it); groups are the connected pieces of that relation, so
    one long line and the two short ones it overlaps are one group, and
    every cue is in at most one group.
  described: a cue of A and a cue of B pair when one lies within the
    other (the one that starts first ends at or after the other's end;
    cues that start together always do), or when their starts, or their
    ends, are at most the margin apart. The margin is --margin, else
    $PAIR_MARGIN, else 1000 ms; the groups are cue_align's.
With --sync, B is first synchronised to A (as 'vernify sync A B' does)
and its cues are paired, shown and written at the synchronised times;
when the two do not match, nothing is paired."""


class _Parser(argparse.ArgumentParser):
    """Reports a usage error on one line."""

    def error(self, message: str) -> NoReturn:
        self.exit(USAGE_ERROR, f"{self.prog}: error: {message} (see '{self.prog} --help')\n")


if TYPE_CHECKING:  # argparse's class is generic only to type checkers
    _Commands = argparse._SubParsersAction[_Parser]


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
    if value < 0:
        raise argparse.ArgumentTypeError(f"the margin cannot be negative, got {value}")
    if value > INT32_MAX:
        raise argparse.ArgumentTypeError(f"{value} is out of range (at most {INT32_MAX})")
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


_FORCE_HELP = "replace files that exist at result names (never an input)"
_ENCODING_HELP = (
    "encoding of files that are not UTF-8 and have no byte order mark (a name such as cp1252, or auto to detect it)"
)


def _add_rewrite_command(commands: _Commands, command: str) -> None:
    summary, result, ext, extra = _REWRITE_COMMANDS[command]
    sub = commands.add_parser(
        command,
        help=summary,
        description=summary[0].upper() + summary[1:] + ".",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog=_REWRITE_NOTES.format(
            command=command,
            result=result,
            ext=ext,
            extra=extra,
            endings=formats.endings_text().replace(" or ", " and "),
        ),
    )
    sub.add_argument("words", metavar="WORDS", help="JSON file of pattern -> replacement")
    sub.add_argument("files", metavar="FILE", nargs="+", help=f"{formats.endings_text()} file, or a directory")
    sub.add_argument(
        "-r", "--recursive", action="store_true", help="walk directories' whole trees, not just their own files"
    )
    sub.add_argument(
        "-j",
        "--jobs",
        type=_job_count,
        default=None,
        metavar="N",
        help="rewrite in N processes (default: by the amount of work, at most one per core)",
    )
    where = sub.add_argument_group("where results go")
    where.add_argument("--out", metavar="DIR", help="write results into DIR, the trees of given folders mirrored")
    where.add_argument(
        "--name", type=_checked(_template), metavar="TEMPLATE", help='name results, e.g. "{stem}.en{ext}"'
    )
    where.add_argument("--force", action="store_true", help=_FORCE_HELP)
    if command == "overwrite":  # a JSON result cannot stand in for a subtitle file
        where.add_argument("--in-place", action="store_true", help="replace each input, keeping it as <name>.orig")
        where.add_argument("--no-backup", action="store_true", help="with --in-place: keep no .orig copy")
    sub.add_argument("--dry-run", action="store_true", help="write nothing; show what would change")
    sub.add_argument("--diff", action="store_true", help="show a diff of the changed cue texts")
    sub.add_argument("--encoding", type=_checked(encodings.known), metavar="NAME|auto", help=_ENCODING_HELP)
    sub.add_argument(
        "--order",
        choices=("file", "bytes"),
        default="file",
        help="apply the keys in the words file's own order (default) or in byte order",
    )
    sub.add_argument(
        "--rewrite-markup",
        action="store_true",
        help="apply the words inside markup too ({\\pos(...)}, <font ...>): by default only text is rewritten",
    )
    shown = sub.add_mutually_exclusive_group()
    shown.add_argument("-q", "--quiet", action="store_true", help="print only skipped and failed files")
    shown.add_argument("--json", action="store_true", help="print a JSON summary on standard output")
    sub.add_argument(
        "-v",
        "--verbose",
        action="store_true",
        help="also show the reader's notes on rewritten files; with --dry-run, how many keys each matcher serves",
    )


def _add_track_command(commands: _Commands, command: str, summary: str, notes: str) -> argparse.ArgumentParser:
    rules = _RULES.replace("{share}", f"{round(cue_sync.DEFAULT_MIN_SHARE * 100)}%")
    sub = commands.add_parser(
        command,
        help=summary,
        description=summary[0].upper() + summary[1:] + ".",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog=notes.replace("{rules}", rules),
    )
    sub.add_argument("track_a", metavar="A", help=f"first track ({formats.endings_text()})")
    sub.add_argument("track_b", metavar="B", help=f"second track ({formats.endings_text()})")
    sub.add_argument(
        "--rule",
        choices=RULES,
        default="overlap",
        help="overlap: cues pair when they overlap by a share of the shorter one (default); "
        "described: one lies within the other or their starts or ends lie within the margin",
    )
    sub.add_argument(
        "--margin",
        type=_margin,
        metavar="MS",
        help="with --rule described: tolerance in milliseconds (default: $PAIR_MARGIN, else 1000)",
    )
    sub.add_argument("--sync", action="store_true", help="synchronise B to A before pairing")
    _add_encodings(sub, ("a", "b"))
    return sub


def _add_encodings(sub: argparse.ArgumentParser, tracks: tuple[str, ...]) -> None:
    sub.add_argument("--encoding", type=_checked(encodings.known), metavar="NAME|auto", help=_ENCODING_HELP)
    for track in tracks:
        sub.add_argument(
            f"--encoding-{track}",
            type=_checked(encodings.known),
            metavar="NAME|auto",
            help=f"the same for track {track.upper()} alone (wins over --encoding)",
        )


_SYNC_NOTES = """\
Finds the time map that lays TARGET onto REFERENCE from the timing of their
cues alone (their languages may differ; any two of SubRip, ASS and WebVTT):
an offset, a frame rate change ({fps} and any other) and cuts, places
where the offset jumps because a stretch was inserted or removed (each cut
must pay for itself, so none is invented). The map is printed, such as
  offset +2.350 s; 25 → 23.976 fps; cuts at 12:03 (+31.2 s); score 0.94
where cut places are TARGET times and the score is the share of TARGET's
cue time that lies on REFERENCE's after mapping. Below the least score
(--min-score, default {min_score:.2f}) the tracks are taken not to match:
the score is printed and nothing is written.

OUT is TARGET retimed, in TARGET's format, encoding, byte order mark and
line ends: only the times change (SubRip time lines, the Start and End of
ASS Dialogue and Comment lines, WebVTT cue timings and the time stamps
inside cues), each written as TARGET writes it. A cue moves by the piece
of the map that holds its start; times that would fall before zero
become zero. OUT is never one of the tracks, and an existing OUT is
replaced only with --force; it is written whole or not at all.

Exit status: 0 written, 1 a track could not be read, the tracks do not
match or OUT not written, 2 usage error.

examples:
  vernify sync film.en.srt other-release.ja.srt -o film.ja.srt
  vernify sync reference.ass target.vtt -o target.synced.vtt --no-cuts"""

_SHIFT_NOTES = """\
Moves every time of FILE by --by, after scaling it by FROM/TO with --fps
FROM:TO (a track made for a FROM fps release, fitted to a TO fps one).
OUT is FILE with only its times changed, written as 'vernify sync' writes
(same format, encoding and line ends; times before zero become zero).
OUT is never FILE, and an existing OUT is replaced only with --force.

Exit status: 0 written, 1 FILE could not be read or OUT not written,
2 usage error.

examples:
  vernify shift ep01.srt --by -2.5s -o ep01.shifted.srt
  vernify shift ep01.ass --by +1:02.300 -o later.ass
  vernify shift film.srt --fps 25:23.976 --by 150ms -o film.23976.srt"""

# Options whose value may start with a minus sign, such as "--by -2.5s".
_SIGNED_OPTIONS = ("--by",)


def joined_values(argv: list[str]) -> list[str]:
    """`argv` with "--by -2.5s" written as "--by=-2.5s", which argparse would
    otherwise read as an option of its own."""
    joined: list[str] = []
    for arg in argv:
        if joined and joined[-1] in _SIGNED_OPTIONS and arg.startswith("-") and arg[1:2] in tuple("0123456789.:"):
            joined[-1] += "=" + arg
        else:
            joined.append(arg)
    return joined


def _min_score(text: str) -> float:
    try:
        value = float(text)
    except ValueError:
        value = -1.0
    if not 0 <= value <= 1:
        raise argparse.ArgumentTypeError(f"expected a score from 0 to 1, got {text!r}")
    return value


def _add_output(sub: argparse.ArgumentParser, what: str) -> None:
    sub.add_argument("-o", "--output", required=True, metavar="OUT", help=f"{what}, in the same format")
    sub.add_argument("--force", action="store_true", help="replace OUT when it exists (never an input)")


def _add_retime_commands(commands: _Commands) -> None:
    fps = ", ".join(name for name, _ in COMMON_FPS)
    sync = commands.add_parser(
        "sync",
        help="retime a track to fit a reference track",
        description="Retime TARGET to fit REFERENCE.",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog=_SYNC_NOTES.format(fps=fps, min_score=cue_sync.DEFAULT_MIN_SCORE),
    )
    sync.add_argument("track_a", metavar="REFERENCE", help=f"the track to fit ({formats.endings_text()})")
    sync.add_argument("track_b", metavar="TARGET", help="the track to retime")
    _add_output(sync, "TARGET retimed")
    sync.add_argument("--no-cuts", dest="cuts", action="store_false", help="one offset for the whole track")
    sync.add_argument("--no-framerate", dest="framerate", action="store_false", help="no frame rate change")
    sync.add_argument("--min-score", type=_min_score, metavar="S", help="the least score to accept (0 to 1)")
    _add_encodings(sync, ())
    sync.set_defaults(encoding_a=None, encoding_b=None)
    shift = commands.add_parser(
        "shift",
        help="move or rescale the times of a track",
        description="Move or rescale the times of FILE.",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog=_SHIFT_NOTES,
    )
    shift.add_argument("track_a", metavar="FILE", help=f"the track to retime ({formats.endings_text()})")
    _add_output(shift, "FILE retimed")
    shift.add_argument("--by", type=_checked(parse_shift), metavar="±TIME", help="e.g. -2.5s, +1:02.300, 150ms")
    shift.add_argument("--fps", type=_checked(parse_fps), metavar="FROM:TO", help="e.g. 25:23.976")
    _add_encodings(shift, ())


def build_parser() -> argparse.ArgumentParser:
    formatter = argparse.RawDescriptionHelpFormatter
    parser = _Parser(
        prog="vernify",
        formatter_class=formatter,
        epilog=_TOP_EXAMPLES,
        description=(
            "Rewrite subtitle files (SubRip, ASS and WebVTT) with a words file, pair or merge two tracks, "
            "or retime a track."
        ),
    )
    parser.add_argument("--version", action="version", version=f"%(prog)s {__version__}")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")
    for command in _REWRITE_COMMANDS:
        _add_rewrite_command(commands, command)
    pair_parser = _add_track_command(commands, "pair", "pair the cues of two SubRip, ASS or WebVTT tracks", _PAIR_NOTES)
    pair_parser.add_argument("--format", choices=("json", "table", "csv"), help="output format (default: json)")
    pair_parser.add_argument("--plot", metavar="FILE", help="draw the pairing into FILE.svg or FILE.html")
    pair_parser.add_argument(
        "--force", action="store_true", help="replace the --plot FILE when it exists (never a track)"
    )
    pair_parser.add_argument("--unmatched", action="store_true", help="also show the cues that pair with nothing")
    merge_parser = _add_track_command(
        commands, "merge", "write one bilingual SubRip, ASS or WebVTT file from two tracks", _MERGE_NOTES
    )
    merge_parser.add_argument(
        "-o", "--output", required=True, metavar="OUT", help=f"result, ending in {formats.endings_text()}"
    )
    merge_parser.add_argument("--force", action="store_true", help="replace OUT when it exists (never a track)")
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
    _add_retime_commands(commands)
    return parser
