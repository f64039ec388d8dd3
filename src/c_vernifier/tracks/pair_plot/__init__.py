"""Pictures of a pairing: an SVG in rows of time, or a self-contained HTML page."""

from __future__ import annotations

import enum
import os

from c_vernifier.pairing import Pairing
from c_vernifier.tracks.pair_plot.marks import CutMark, Picture, cut_marks, picture
from c_vernifier.tracks.pair_plot.page import render_html
from c_vernifier.tracks.pair_plot.svg import render_svg

__all__ = ["CutMark", "PlotFormat", "Picture", "cut_marks", "picture", "plot_format", "render"]


class PlotFormat(enum.Enum):
    SVG = "svg"
    HTML = "html"


_ENDINGS = {".svg": PlotFormat.SVG, ".html": PlotFormat.HTML, ".htm": PlotFormat.HTML}
_RENDERERS = {PlotFormat.SVG: render_svg, PlotFormat.HTML: render_html}


def plot_format(path: str) -> PlotFormat | None:
    """The picture a file name asks for by its ending (any case), or None."""
    return _ENDINGS.get(os.path.splitext(path)[1].lower())


def render(pairing: Pairing, name_a: str, name_b: str, kind: PlotFormat, cuts: tuple[CutMark, ...] = ()) -> str:
    """The picture of `pairing`, its tracks named `name_a` and `name_b`, with the cuts
    of the map B was synced by marked."""
    return _RENDERERS[kind](picture(pairing, name_a, name_b, cuts))
