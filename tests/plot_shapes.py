"""The marks and links of a drawn pairing, read back from the SVG file or from
an HTML page (as written, or as a browser's DOM after its script ran)."""

import xml.etree.ElementTree as ET
from dataclasses import dataclass, field
from html.parser import HTMLParser

SVG = "{http://www.w3.org/2000/svg}"


@dataclass
class Shape:
    tag: str
    classes: set[str]
    lane: str | None  # "a" or "b" for the shapes of a lane
    attrs: dict[str, str]
    title: str = ""


@dataclass
class Drawing:
    shapes: list[Shape] = field(default_factory=list)
    scripts: int = 0
    ticks: list[str] = field(default_factory=list)
    body_tags: list[str] = field(default_factory=list)

    def marks(self, lane, kind="cue"):
        return [s for s in self.shapes if s.lane == lane and s.tag == "rect" and kind in s.classes]

    def links(self):
        return [s for s in self.shapes if s.tag == "polygon" and "link" in s.classes]


def _lane(classes):
    return next((name for name in ("a", "b") if {"lane", name} <= classes), None)


def read_svg(text):
    """The SVG's shapes; parsing it as XML proves it well formed."""
    drawing = Drawing()

    def walk(element, lane):
        classes = set(element.get("class", "").split())
        lane = _lane(classes) or lane
        tag = element.tag.removeprefix(SVG)
        if tag in ("rect", "polygon") and classes & {"cue", "cont", "link"}:
            title = element.find(SVG + "title")
            drawing.shapes.append(Shape(tag, classes, lane, dict(element.attrib), "" if title is None else title.text))
        for child in element:
            walk(child, lane)

    walk(ET.fromstring(text.encode("utf-8")), None)
    return drawing


class _PageReader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.drawing = Drawing()
        self.open = []  # (tag, classes, shape or None)
        self.text_target = None

    def handle_starttag(self, tag, attrs):
        attrs = {k: v or "" for k, v in attrs}
        classes = set(attrs.get("class", "").split())
        shape = None
        if tag in ("rect", "polygon") and classes & {"cue", "link"}:
            lane = next((_lane(c) for _, c, _ in reversed(self.open) if _lane(c)), None)
            shape = Shape(tag, classes, lane, attrs)
            self.drawing.shapes.append(shape)
        if tag == "script":
            self.drawing.scripts += 1
        if "tick" in classes:
            self.drawing.ticks.append("")
        if any(t == "body" for t, _, _ in self.open):
            self.drawing.body_tags.append(tag)
        self.open.append((tag, classes, shape))

    def handle_endtag(self, tag):
        while self.open:
            if self.open.pop()[0] == tag:
                break

    def handle_data(self, data):
        tags = [t for t, _, _ in self.open]
        if tags[-1:] == ["title"] and len(self.open) > 1 and self.open[-2][2] is not None:
            self.open[-2][2].title += data
        elif tags[-1:] == ["span"] and len(self.open) > 1 and "tick" in self.open[-2][1]:
            self.drawing.ticks[-1] += data


def read_page(text):
    reader = _PageReader()
    reader.feed(text)
    reader.close()
    return reader.drawing
