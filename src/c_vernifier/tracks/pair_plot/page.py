"""A pairing as one self-contained HTML page: both lanes on one time axis
that keys zoom and move along, the cue texts in tooltips and, for the
group under the pointer, beside the lanes.

The lanes are an inline SVG whose x unit is the millisecond; zooming only
changes its width. The page loads nothing: its style and script are
written into it.
"""

from __future__ import annotations

from html import escape
from importlib import resources

from c_vernifier.tracks.pair_plot.marks import Mark, Picture

__all__ = ["render_html"]

LANE_A, LINK_TOP, LINK_BOTTOM, LANE_B, LANE_HEIGHT, HEIGHT = 6, 24, 56, 56, 18, 100  # px


def _asset(name: str) -> str:
    return resources.files(__package__).joinpath(name).read_text(encoding="utf-8")


def _mark(mark: Mark, y: int) -> str:
    groups = " ".join(map(str, mark.groups))
    kind = "cue" if mark.groups else "cue lone"
    width = max(mark.end - mark.start, 0)
    return (
        f'<rect class="{kind}" data-g="{groups}" x="{mark.start}" y="{y}" width="{width}" height="{LANE_HEIGHT}">'
        f"<title>{escape(mark.title, quote=False)}</title></rect>"
    )


def _lanes(picture: Picture) -> str:
    length = max(picture.end - picture.start, 1)
    links = []
    for link in picture.links:
        (a0, a1), (b0, b1) = link.span_a, link.span_b
        points = f"{a0},{LINK_TOP} {max(a0, a1)},{LINK_TOP} {max(b0, b1)},{LINK_BOTTOM} {b0},{LINK_BOTTOM}"
        kind = "link uneven" if link.uneven else "link"
        links.append(
            f'<polygon class="{kind}" data-g="{link.number}" points="{points}">'
            f"<title>{escape(link.title, quote=False)}</title></polygon>"
        )
    cuts = [
        f'<line class="cut" x1="{cut.at}" x2="{cut.at}" y1="0" y2="{HEIGHT}">'
        f"<title>{escape(cut.title, quote=False)}</title></line>"
        for cut in picture.cuts
    ]
    return "".join(
        [
            f'<svg id="lanes" data-start="{picture.start}" data-length="{length}" height="{HEIGHT}" '
            f'viewBox="{picture.start} 0 {length} {HEIGHT}" preserveAspectRatio="none">',
            '<g id="links">',
            *links,
            '</g><g id="lane-a" class="lane a">',
            *(_mark(mark, LANE_A) for mark in picture.marks_a),
            '</g><g id="lane-b" class="lane b">',
            *(_mark(mark, LANE_B) for mark in picture.marks_b),
            '</g><g id="cuts">',
            *cuts,
            "</g></svg>",
        ]
    )


def _count(number: int, noun: str) -> str:
    return f"{number:,} {noun}{'s' * (number != 1)}"


def render_html(picture: Picture) -> str:
    name_a, name_b = escape(picture.name_a), escape(picture.name_b)
    lone = sum(not m.groups for m in picture.marks_a + picture.marks_b)
    counts = (
        f"{_count(len(picture.marks_a), 'cue')} of A, {len(picture.marks_b):,} of B, "
        f"{_count(len(picture.links), 'group')}, {_count(lone, 'cue')} that pair{'s' * (lone == 1)} with nothing"
    )
    return f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>{name_a} \u2194 {name_b}</title>
<style>
{_asset("page.css")}</style>
</head>
<body>
<h1>A: {name_a} \u2194 B: {name_b}</h1>
<p class="legend">{counts}.
<span class="key a"></span>A <span class="key b"></span>B <span class="key lone"></span>pairs with nothing
<span class="key link"></span>group <span class="key uneven"></span>line split or merged</p>
<p class="keys"><kbd>\u2190</kbd> <kbd>\u2192</kbd> move (with <kbd>Shift</kbd> a screen),
<kbd>+</kbd> <kbd>-</kbd> zoom, <kbd>0</kbd> all, <kbd>Home</kbd> <kbd>End</kbd>,
<kbd>n</kbd> <kbd>p</kbd> next or previous cue that pairs with nothing; point at a mark to read its group.</p>
<div id="frame">
<div id="names"><div>A</div><div class="gap"></div><div>B</div></div>
<div id="view" tabindex="0"><div id="strip">
{_lanes(picture)}
<div id="ticks"></div>
</div></div>
</div>
<div id="texts"><div><h2>A: {name_a}</h2><div id="texts-a"></div></div>\
<div><h2>B: {name_b}</h2><div id="texts-b"></div></div></div>
<script>
{_asset("page.js")}</script>
</body>
</html>
"""
