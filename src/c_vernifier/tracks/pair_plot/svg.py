"""A pairing as a static SVG picture: rows of a fixed length of time, each
with lane A above its links and lane B below.

A film of two hours takes 24 rows of five minutes; a shorter pairing gets
one row of 10 s, 30 s, 1, 2 or 5 minutes, the first that holds it. Rows in
which no cue lies are left out (a dashed line marks the gap). A cue running
past the end of its row goes on in the next as a continuation piece, so
every cue has exactly one mark of class ``cue``.
"""

from __future__ import annotations

from collections import defaultdict
from xml.sax.saxutils import escape

from c_vernifier.tracks.pair_plot.marks import Link, Mark, Picture

__all__ = ["ROW_LENGTHS", "render_svg", "row_length"]

ROW_LENGTHS = (10_000, 30_000, 60_000, 120_000, 300_000)  # ms
LEFT, WIDTH, RIGHT = 64, 1200, 16  # px: row labels, the row's time, a margin
LANE_A, LINK_TOP, LINK_BOTTOM, LANE_B = 2, 16, 38, 38  # px from a row's top: lane A, links, lane B
LANE_HEIGHT, TICK_Y, ROW_HEIGHT, HEAD = 14, 66, 76, 40

STYLE = """\
text{font:11px sans-serif;fill:#333}.head{font-size:13px}.when{font-weight:bold}
.grid{stroke:#ddd}.gap{stroke:#999;stroke-dasharray:4 4}
.cue,.cont{fill-opacity:.85}.a .cue,.a .cont,.key-a{fill:#2f6fb3}.b .cue,.b .cont,.key-b{fill:#2e9a5c}
.cue.lone,.cont.lone,.key-lone{fill:#e4572e}
.link,.key-link{fill:#888;fill-opacity:.35}.link.uneven,.key-uneven{fill:#9b4dca;fill-opacity:.5}
.cut{stroke:#d01c1c;stroke-width:2;stroke-dasharray:3 2}"""


def row_length(start: int, end: int) -> int:
    """The time one row shows: the shortest of ROW_LENGTHS that holds all, else the longest."""
    return next((length for length in ROW_LENGTHS if end - start <= length), ROW_LENGTHS[-1])


def _attr(value: str) -> str:
    return escape(value, {'"': "&quot;"})


def _clock(ms: int) -> str:
    sign = "-" if ms < 0 else ""
    seconds = abs(ms) // 1000
    return f"{sign}{seconds // 3600}:{seconds // 60 % 60:02}:{seconds % 60:02}"


class _Rows:
    """Where a time lies: row number and x within the row."""

    def __init__(self, start: int, end: int) -> None:
        self.length = row_length(start, end)
        self.origin = start // self.length * self.length
        self.scale = WIDTH / self.length

    def row(self, ms: int) -> int:
        return (ms - self.origin) // self.length

    def x(self, ms: int, row: int) -> float:
        offset = ms - self.origin - row * self.length
        return LEFT + min(max(offset, 0), self.length) * self.scale


def _mark_pieces(rows: _Rows, mark: Mark, y: int, out: dict[int, list[str]]) -> None:
    end = max(mark.end, mark.start)
    first, last = rows.row(mark.start), rows.row(max(end - 1, mark.start))
    lone = " lone" if not mark.groups else ""
    title = f"<title>{escape(mark.title)}</title>"
    for row in range(first, last + 1):
        x0, x1 = rows.x(mark.start, row), rows.x(end, row)
        kind = "cue" if row == first else "cont"
        shape = f'x="{x0:.1f}" y="{y}" width="{max(x1 - x0, 1):.1f}" height="{LANE_HEIGHT}"'
        out[row].append(f'<rect class="{kind}{lone}" {shape}>{title if row == first else ""}</rect>')


def _link(rows: _Rows, link: Link, out: dict[int, list[str]]) -> None:
    row = rows.row(min(link.span_a[0], link.span_b[0]))
    a0, a1 = rows.x(link.span_a[0], row), rows.x(max(link.span_a), row)
    b0, b1 = rows.x(link.span_b[0], row), rows.x(max(link.span_b), row)
    points = f"{a0:.1f},{LINK_TOP} {a1:.1f},{LINK_TOP} {b1:.1f},{LINK_BOTTOM} {b0:.1f},{LINK_BOTTOM}"
    kind = "link uneven" if link.uneven else "link"
    out[row].append(f'<polygon class="{kind}" points="{points}"><title>{escape(link.title)}</title></polygon>')


def _row(rows: _Rows, row: int, parts: dict[str, list[str]], top: int, after_gap: bool) -> str:
    start = rows.origin + row * rows.length
    step = rows.length // 10
    ticks = [start + k * step for k in range(11)]
    grid = "".join(f"M{rows.x(t, row):.1f} 0v{TICK_Y - 12}" for t in ticks)
    labels = "".join(
        f'<text x="{rows.x(t, row):.1f}" y="{TICK_Y}" text-anchor="middle">{_clock(t)}</text>' for t in ticks
    )
    gap = f'<path class="gap" d="M0 -6h{LEFT + WIDTH + RIGHT}"/>' if after_gap else ""
    return (
        f'<g class="row" data-start="{start}" transform="translate(0,{top})">{gap}'
        f'<text class="when" x="4" y="{LANE_A + 11}">A</text><text class="when" x="4" y="{LANE_B + 11}">B</text>'
        f'<path class="grid" d="{grid}"/>{labels}'
        f'<g class="links">{"".join(parts["links"])}</g>'
        f'<g class="lane a">{"".join(parts["a"])}</g><g class="lane b">{"".join(parts["b"])}</g></g>'
    )


def _legend() -> str:
    keys = [("key-a", "A"), ("key-b", "B"), ("key-lone", "pairs with nothing"), ("key-link", "group")]
    keys.append(("key-uneven", "line split or merged"))
    out, x = [], LEFT
    for kind, label in keys:
        out.append(
            f'<rect class="{kind}" x="{x}" y="24" width="12" height="10"/><text x="{x + 16}" y="33">{label}</text>'
        )
        x += 24 + 6 * len(label)
    return "".join(out)


def render_svg(picture: Picture) -> str:
    rows = _Rows(picture.start, picture.end)
    parts: dict[int, dict[str, list[str]]] = defaultdict(lambda: {"a": [], "b": [], "links": []})
    pieces: dict[str, dict[int, list[str]]] = {"a": defaultdict(list), "b": defaultdict(list)}
    for mark in picture.marks_a:
        _mark_pieces(rows, mark, LANE_A, pieces["a"])
    for mark in picture.marks_b:
        _mark_pieces(rows, mark, LANE_B, pieces["b"])
    links: dict[int, list[str]] = defaultdict(list)
    for link in picture.links:
        _link(rows, link, links)
    for cut in picture.cuts:
        row = rows.row(cut.at)
        x = rows.x(cut.at, row)
        links[row].append(f'<path class="cut" d="M{x:.1f} 0v{TICK_Y - 12}"><title>{escape(cut.title)}</title></path>')
    for lane, by_row in (*pieces.items(), ("links", links)):
        for row, items in by_row.items():
            parts[row][lane] = items
    drawn = sorted(parts) or [0]
    width, height = LEFT + WIDTH + RIGHT, HEAD + ROW_HEIGHT * len(drawn)
    title = f"A: {picture.name_a} \u2194 B: {picture.name_b}"
    body = [
        '<?xml version="1.0" encoding="UTF-8"?>\n',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">',
        f"<style>{STYLE}</style><title>{escape(title)}</title>",
        f'<rect width="{width}" height="{height}" fill="#fff"/>',
        f'<text class="head" x="{LEFT}" y="16">{escape(title)}</text>{_legend()}',
    ]
    for k, row in enumerate(drawn):
        body.append(_row(rows, row, parts[row], HEAD + ROW_HEIGHT * k, k > 0 and row != drawn[k - 1] + 1))
    body.append("</svg>\n")
    return "".join(body)
