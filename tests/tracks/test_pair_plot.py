"""Pictures of a pairing: one mark per cue, one link per group, lone cues
marked, every text escaped; the SVG's rows of time."""

import random

import pytest

from c_vernifier.pairing import pair
from c_vernifier.tracks.pair_plot import PlotFormat, render
from c_vernifier.tracks.pair_plot.marks import clean
from c_vernifier.tracks.pair_plot.svg import ROW_LENGTHS, row_length
from plot_shapes import read_page, read_svg

READERS = {PlotFormat.SVG: read_svg, PlotFormat.HTML: read_page}


def cues(*spans):
    return [{"start": s, "end": e, "text": t, "original": t, "nl": 1} for s, e, t in spans]


# One line paired with one, a line of A split in two in B, two lines of A merged
# into one in B, and a lone cue on each side.
TRACK_A = cues(
    (0, 2000, "one"),
    (5000, 9000, "split line"),
    (12000, 14000, "merged, first"),
    (14000, 16000, "merged, second"),
    (20000, 21000, "A alone"),
)
TRACK_B = cues(
    (0, 2000, "uno"),
    (5000, 7000, "mitad"),
    (7000, 9000, "otra mitad"),
    (12000, 16000, "juntas"),
    (25000, 26000, "B alone"),
)


def drawn(track_a, track_b, kind, names=("a.srt", "b.srt")):
    pairing = pair(track_a, track_b)
    return pairing, READERS[kind](render(pairing, *names, kind))


def check_marks_and_links(pairing, drawing):
    for lane, track in (("a", pairing.track_a), ("b", pairing.track_b)):
        marks = drawing.marks(lane)
        assert [m.title.split("\n", 1)[1] for m in marks] == [clean(cue["text"]) for cue in track]
        assert [i for i, m in enumerate(marks) if "lone" in m.classes] == pairing.unmatched(lane)
    assert len(drawing.links()) == len(pairing.members)


@pytest.mark.parametrize("kind", list(PlotFormat))
def test_one_mark_per_cue_one_link_per_group_and_lone_cues_marked(kind):
    pairing, drawing = drawn(TRACK_A, TRACK_B, kind)
    check_marks_and_links(pairing, drawing)
    assert (pairing.unmatched("a"), pairing.unmatched("b")) == ([4], [4])
    # Only the one-to-one group is even; the split and the merge are not.
    even = {
        (tuple(a), tuple(b)) for (a, b), link in zip(pairing.members, drawing.links()) if "uneven" not in link.classes
    }
    assert even == {((0,), (0,))}
    assert "A 5  0:00:20.000\u20130:00:21.000  (pairs with nothing)" in drawing.marks("a")[4].title


def random_track(rng, count):
    track, start = [], rng.randrange(-5000, 5000)
    for index in range(count):
        start += rng.randrange(0, 9000)
        track.append((start, start + rng.randrange(-500, 6000), f"t{index}"))
    return cues(*track)


@pytest.mark.parametrize("kind", list(PlotFormat))
@pytest.mark.parametrize("seed", range(12))
def test_random_tracks_keep_every_cue_and_group(kind, seed):
    rng = random.Random(seed)
    pairing, drawing = drawn(random_track(rng, rng.randrange(0, 200)), random_track(rng, rng.randrange(0, 200)), kind)
    check_marks_and_links(pairing, drawing)
    for shape in drawing.shapes:  # a cue ending before it starts still gets no negative size
        assert float(shape.attrs.get("width", 0)) >= 0


HOSTILE = [
    "</script><script>document.title='broken'</script>",
    "<b>bold</b> & <i>it</i>",
    "\"double\" 'single' ]]> <!-- -->",
    "form\x0cfeed, nul\x00 and \ud800 lone",
]


@pytest.mark.parametrize("kind", list(PlotFormat))
def test_texts_and_names_are_escaped(kind):
    track = cues(*((k * 3000, k * 3000 + 2000, text) for k, text in enumerate(HOSTILE)))
    names = ("<i>a</i>.srt", 'b"&</title>.srt')
    text = render(pair(track, track[:1]), *names, kind)
    text.encode("utf-8")  # no lone surrogate left
    drawing = READERS[kind](text)
    expected = [t.replace("\x0c", "\ufffd").replace("\x00", "\ufffd").replace("\ud800", "\ufffd") for t in HOSTILE]
    assert [m.title.split("\n", 1)[1] for m in drawing.marks("a")] == expected
    if kind is PlotFormat.HTML:
        page = read_page(text)
        assert page.scripts == 1
        assert not {"b", "i"} & set(page.body_tags)
        assert "&lt;i&gt;a&lt;/i&gt;.srt" in text and "b&quot;&amp;&lt;/title&gt;.srt" in text


@pytest.mark.parametrize("kind", list(PlotFormat))
@pytest.mark.parametrize("track_a,track_b", [([], []), (TRACK_A, []), ([], TRACK_B)])
def test_an_empty_track_gives_a_picture_of_the_other(kind, track_a, track_b):
    pairing, drawing = drawn(track_a, track_b, kind)
    check_marks_and_links(pairing, drawing)
    assert all("lone" in m.classes for m in drawing.marks("a") + drawing.marks("b"))


@pytest.mark.parametrize(
    "start,end,length",
    [(0, 0, 10_000), (0, 10_000, 10_000), (1_000, 11_001, 30_000), (0, 21_500, 30_000), (0, 299_999, 300_000)]
    + [(0, 2 * 3_600_000, 300_000)],
)
def test_row_length_is_the_shortest_that_holds_the_pairing(start, end, length):
    assert row_length(start, end) == length
    assert length in ROW_LENGTHS


def test_svg_rows_of_a_film():
    # Five-minute rows: a cue across the first boundary, nothing from 0:10 to 1:00.
    track_a = cues((1_000, 3_000, "first"), (299_000, 302_000, "across"), (3_600_000, 3_601_000, "an hour in"))
    track_b = cues((1_000, 3_000, "premier"), (610_000, 611_000, "alone"))
    pairing = pair(track_a, track_b)
    text = render(pairing, "a.srt", "b.srt", PlotFormat.SVG)
    drawing = read_svg(text)
    check_marks_and_links(pairing, drawing)
    assert len(drawing.marks("a", "cont")) == 1 and not drawing.marks("b", "cont")
    rows = [line.split('"')[0] for line in text.split('<g class="row" data-start="')[1:]]
    assert rows == ["0", "300000", "600000", "3600000"]
    assert text.count('class="gap"') == 1  # before the row at one hour
    assert ">1:00:00<" in text and ">0:12:30<" in text
