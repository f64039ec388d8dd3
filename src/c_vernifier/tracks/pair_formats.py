"""The printed forms of a pairing: JSON, a side-by-side table, CSV."""

from __future__ import annotations

import csv
import io
import json
import shutil
from collections.abc import Sequence
from itertools import zip_longest

from c_vernifier.pairing import Pairing
from c_vernifier.shapes import CueResult, MatchResult

__all__ = ["format_csv", "format_json", "format_share", "format_table", "format_time"]

CSV_COLUMNS = ("group", "track", "start", "end", "text")


def format_json(groups: Sequence[MatchResult]) -> str:
    return json.dumps(groups, ensure_ascii=False, indent=2) + "\n"


def format_csv(groups: Sequence[MatchResult]) -> str:
    """One row per cue: group number, track (A or B), start and end in milliseconds, text."""
    buffer = io.StringIO()
    writer = csv.writer(buffer, lineterminator="\n")
    writer.writerow(CSV_COLUMNS)
    for number, group in enumerate(groups, start=1):
        for track, cues in (("A", group["original"]), ("B", group["reference"])):
            for cue in cues:
                writer.writerow((number, track, cue["start"], cue["end"], cue["text"]))
    return buffer.getvalue()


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


def _label(group: MatchResult) -> str:
    if not group["reference"]:
        return "  (A only)"
    if not group["original"]:
        return "  (B only)"
    return ""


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
        lines.append(f"group {number}  {format_time(group['start'])} - {format_time(group['end'])}{_label(group)}")
        for left, right in zip_longest(group["original"], group["reference"]):
            lines.append(f"  {cell(left)}  |  {cell(right)}".rstrip())
    if not groups:
        lines.append("no groups")
    return "\n".join(lines) + "\n"


def format_share(pairing: Pairing) -> str:
    """The share of cues in a group, e.g. "89% of cues paired (A: 6 of 6, B: 2 of 3)"."""
    totals = (len(pairing.track_a), len(pairing.track_b))
    paired = (totals[0] - len(pairing.unmatched("a")), totals[1] - len(pairing.unmatched("b")))
    share = f"{100 * sum(paired) // sum(totals)}%" if sum(totals) else "no"  # 100% only when all are
    return f"{share} of cues paired (A: {paired[0]} of {totals[0]}, B: {paired[1]} of {totals[1]})"
