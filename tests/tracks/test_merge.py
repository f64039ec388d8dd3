"""vernify merge: one bilingual file that keeps every line of both tracks."""

import codecs
import html
import re

import pysubs2
import pytest
import srt
import webvtt
from hypothesis import given, settings
from hypothesis import strategies as st

from ass_scripts import HEAD
from c_vernifier.formats import SubtitleKind, kind_of
from c_vernifier.pairing import pair
from c_vernifier.tracks import merge, read_track
from conftest import EXAMPLES, tree, vernify, write_track

JAPANESE = [
    (1250, 3300, "お兄ちゃん、起きて！\nまた遅刻だよ。"),
    (4100, 6400, "田中さんはもう駅で待ってるよ。"),
    (30000, 31000, "（ドアの音）"),
]


@pytest.fixture
def work(tmp_path):
    for name in ("ep01.srt", "ep01.ass"):
        (tmp_path / name).write_bytes((EXAMPLES / name).read_bytes())
    write_track(tmp_path / "ja.srt", JAPANESE)
    return tmp_path


def lines_of(path):
    """Every text line of a track, formatting left out (as pysubs2 shows it)."""
    kind = kind_of(path.name)
    return [re.sub(r"</?[ibus]>", "", line) for cue in read_track(path) for line in merge.cue_lines(cue, kind)]


@pytest.mark.parametrize("track_a", ["ep01.srt", "ep01.ass"])
@pytest.mark.parametrize("out", ["both.srt", "both.ass"])
def test_every_line_of_both_tracks_is_kept(work, track_a, out):
    proc = vernify("merge", track_a, "ja.srt", "-o", out, cwd=work)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert (
        proc.stdout
        == f"merged {track_a} and ja.srt -> {out}: 7 cues (5 alone); 44% of cues paired (A: 2 of 6, B: 2 of 3)\n"
    )
    pairing = pair(read_track(work / track_a), read_track(work / "ja.srt"))
    expected = len(pairing.members) + len(pairing.unmatched("a")) + len(pairing.unmatched("b"))
    assert (len(pairing.members), expected) == (2, 7)
    events = pysubs2.load(str(work / out))
    assert len(events) == expected
    shown = [line for event in events for line in event.plaintext.split("\n")]
    assert sorted(shown) == sorted(lines_of(work / track_a) + lines_of(work / "ja.srt"))


def test_subrip_result_puts_the_top_track_first(work):
    vernify("merge", "ep01.srt", "ja.srt", "-o", "b-top.srt", cwd=work)
    vernify("merge", "ep01.srt", "ja.srt", "-o", "a-top.srt", "--top", "a", cwd=work)
    first = "1\n00:00:01,200 --> 00:00:03,400\n"
    assert (
        (work / "b-top.srt")
        .read_text()
        .startswith(first + "お兄ちゃん、起きて！\nまた遅刻だよ。\nOnii-chan, wake up!\nWe're late again.\n\n")
    )
    assert (
        (work / "a-top.srt")
        .read_text()
        .startswith(first + "Onii-chan, wake up!\nWe're late again.\nお兄ちゃん、起きて！\nまた遅刻だよ。\n\n")
    )
    # a cue alone keeps its own times and its SubRip tags
    assert "3\n00:00:07,100 --> 00:00:09,000\n<i>Five more minutes...</i>\n" in (work / "b-top.srt").read_text()


def test_ass_result_has_a_style_per_track_and_the_script_info_of_a(work):
    args = ["--top", "a", "--size-b", "40", "--color-b", "#80ff00"]
    proc = vernify("merge", "ep01.ass", "ja.srt", "-o", "both.ass", *args, cwd=work)
    assert proc.returncode == 0, proc.stderr
    script = pysubs2.load(str(work / "both.ass"))
    assert script.info["PlayResY"] == "1080" and script.info["Title"] == "Episode 01"
    assert set(script.styles) == {"A", "B"}
    assert script.styles["B"].fontsize == 40 and script.styles["A"].fontsize == 75  # 20 at a height of 288
    assert (script.styles["B"].primarycolor.r, script.styles["B"].primarycolor.g) == (0x80, 0xFF)
    first = script.events[0]
    assert (first.start, first.end, first.style) == (1250, 3300, "A")
    assert first.text == "Onii-chan, wake up!\\NWe're late again.\\N{\\rB}お兄ちゃん、起きて！\\Nまた遅刻だよ。"
    italic = next(event for event in script.events if "minutes" in event.text)
    assert (italic.text, italic.style) == ("Five more minutes...", "A")  # ASS override tags left out
    assert script.events[-1].style == "B"


@pytest.mark.parametrize("mark,codec", [(codecs.BOM_UTF16_LE, "utf-16-le"), (codecs.BOM_UTF32_BE, "utf-32-be")])
def test_ass_track_with_a_byte_order_mark_keeps_its_script_info(work, mark, codec):
    (work / "wide.ass").write_bytes(mark + (work / "ep01.ass").read_text().encode(codec))
    for track_a, out in (("ep01.ass", "plain.ass"), ("wide.ass", "wide-out.ass")):
        proc = vernify("merge", track_a, "ja.srt", "-o", out, cwd=work)
        assert (proc.returncode, proc.stderr) == (0, "")
    assert "PlayResY: 1080\n" in (work / "plain.ass").read_text()
    assert (work / "wide-out.ass").read_bytes() == (work / "plain.ass").read_bytes()


def test_subrip_tags_become_override_tags_in_an_ass_result(work):
    vernify("merge", "ep01.srt", "ja.srt", "-o", "both.ass", cwd=work)
    script = pysubs2.load(str(work / "both.ass"))
    assert "{\\i1}Five more minutes...{\\i0}" in [event.text for event in script.events]
    assert [line for line in (work / "both.ass").read_text().splitlines() if line.startswith("PlayResY")] == [
        "PlayResY: 288"
    ]


def test_a_cue_listed_twice_in_a_group_is_written_once(tmp_path):
    # The pairing lists B's 4000-5000 twice in the group of A's 0-10000 and leaves 2000-12000 out.
    write_track(tmp_path / "a.srt", [(0, 10000, "long")])
    write_track(tmp_path / "b.srt", [(0, 3000, "b1"), (2000, 12000, "b2"), (4000, 5000, "b3")])
    proc = vernify("merge", "a.srt", "b.srt", "-o", "both.srt", "--top", "a", "--rule", "described", cwd=tmp_path)
    assert proc.returncode == 0, proc.stderr
    assert (tmp_path / "both.srt").read_text() == (
        "1\n00:00:00,000 --> 00:00:10,000\nlong\nb1\nb3\n\n2\n00:00:02,000 --> 00:00:12,000\nb2\n"
    )


@pytest.mark.parametrize(
    "args,status,message",
    [
        (["ep01.srt", "ja.srt", "-o", "both.txt"], 2, "must end in .srt, .ass, .ssa or .vtt"),
        (["ep01.srt", "ja.srt"], 2, "required: -o/--output"),
        (["ep01.srt", "ja.srt", "-o", "./ja.srt"], 2, "would replace a track it is made from"),
        (["ep01.srt", "ja.srt", "-o", "x.ass", "--color-a", "red"], 2, "expected a colour as #RRGGBB"),
        (["ep01.srt", "ja.srt", "-o", "x.ass", "--size-a", "0"], 2, "expected a font size above 0"),
        (["ep01.srt", "missing.srt", "-o", "x.srt"], 1, "cannot read missing.srt"),
        (["ep01.srt", "notes.txt", "-o", "x.srt"], 1, "notes.txt: not a subtitle file"),
    ],
)
def test_problems_write_nothing(work, args, status, message):
    (work / "notes.txt").write_text("notes")
    before = tree(work)
    proc = vernify("merge", *args, cwd=work)
    assert (proc.returncode, proc.stdout) == (status, "")
    assert len(proc.stderr.splitlines()) == 1 and message in proc.stderr
    assert tree(work) == before


@pytest.mark.parametrize(
    "original,kind,lines",
    [
        ("{\\an8}Top\\Nline{\\i1} two{\\i0}", "ass", ("Top", "line two")),
        ("hard\\hspace\\nsoft", "ass", ("hard space", "soft")),
        ("<i>one</i>\n\n  two  ", "srt", ("<i>one</i>", "two")),
        ("{\\an8}<b>up</b>", "srt", ("{\\an8}<b>up</b>",)),  # SubRip text is kept as written
        ("Press {Enter}\n{to} continue", "srt", ("Press {Enter}", "{to} continue")),
        ("{\\p1}m 0 0 l 1 1{\\p0}", "ass", ()),  # a vector drawing is no text
        ("Sign{\\p2}m 0 0 l 1 1{\\p0} text{\\pos(1,2)}", "ass", ("Sign text",)),
        ("{\\p1}m 0 0 l 1 1", "ass", ()),
    ],
)
def test_cue_lines(original, kind, lines):
    cue = {"start": 0, "end": 1, "text": "", "original": original, "nl": 1}
    assert merge.cue_lines(cue, SubtitleKind[kind.upper()]) == lines


def script(*events):
    """An ASS script of (start, end, text) events, times as written."""
    return HEAD + "".join(f"Dialogue: 0,{start},{end},Default,,0,0,0,,{text}\n" for start, end, text in events)


def test_subrip_braces_are_kept_and_shown_as_braces_in_an_ass_result(tmp_path):
    write_track(tmp_path / "a.srt", [(1000, 2000, "Press {Enter} to continue")])
    write_track(tmp_path / "b.srt", [(1000, 2000, "{\\an8}On top")])
    for out in ("both.srt", "both.ass"):
        proc = vernify("merge", "a.srt", "b.srt", "-o", out, cwd=tmp_path)
        assert (proc.returncode, proc.stderr) == (0, "")
    subrip = "1\n00:00:01,000 --> 00:00:02,000\n{\\an8}On top\nPress {Enter} to continue\n"
    assert (tmp_path / "both.srt").read_bytes() == subrip.encode()
    events = (tmp_path / "both.ass").read_text(encoding="utf-8").splitlines()[-1]
    assert events == "Dialogue: 0,0:00:01.00,0:00:02.00,B,,0,0,0,,{\\an8}On top\\N{\\rA}Press \\{Enter\\} to continue"


@pytest.mark.parametrize(
    "text",
    [
        "see you --> there",
        "0:00:05.00 --> 0:00:06.00",
        "00:00:05,000 -> 00:00:06,000",
        "12:00:00.000 - > 13:00:00.000 at noon",
        "from 10:00:00.000 to 1:2:3:4.5",
        "-->",
    ],
)
def test_no_text_line_of_a_subrip_result_reads_as_a_time_line(tmp_path, text):
    (tmp_path / "a.ass").write_text(script(("0:00:01.00", "0:00:02.00", f"before\\N{text}\\Nafter")))
    write_track(tmp_path / "b.srt", [(1000, 2000, "other"), (5000, 6000, "later")])
    proc = vernify("merge", "a.ass", "b.srt", "-o", "both.srt", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "")
    result = tmp_path / "both.srt"
    cues = read_track(result)
    assert [cue["original"].replace("\u200b", "") for cue in cues] == [f"other\nbefore\n{text}\nafter", "later"]
    assert len(pysubs2.load(str(result))) == 2
    assert len(list(srt.parse(result.read_text(encoding="utf-8")))) == 2


@pytest.mark.parametrize("end,written", [("99:59:59.99", True), ("100:00:00.00", False), ("500:00:00.00", False)])
def test_ass_results_hold_times_below_100_hours_only(tmp_path, end, written):
    (tmp_path / "a.ass").write_text(script(("0:00:01.00", end, "long")))
    write_track(tmp_path / "b.srt", [(1000, 2000, "short")])
    proc = vernify("merge", "a.ass", "b.srt", "-o", "both.ass", cwd=tmp_path)
    result = tmp_path / "both.ass"
    if written:
        assert (proc.returncode, proc.stderr) == (0, "")
        assert pysubs2.load(str(result))[0].end == read_track(tmp_path / "a.ass")[0]["end"]
    else:
        assert (proc.returncode, proc.stdout) == (1, "")
        assert proc.stderr == (
            "vernify: both.ass: an ASS file cannot hold a time of 100 hours or more; nothing was written\n"
        )
        assert not result.exists()


def test_webvtt_result_puts_the_top_track_first():
    result = [
        merge.Entry(1200, 3400, ("Wake up!", "<i>Now.</i>"), ("起きて！",)),
        merge.Entry(4000, 5000, (), (), "b"),  # a cue without text is kept without text lines
        merge.Entry(360_000_000, 360_000_001, ("alone",), (), "a"),
    ]
    tail = "\n2\n00:00:04.000 --> 00:00:05.000\n\n3\n100:00:00.000 --> 100:00:00.001\nalone\n"
    assert merge.render_vtt(result) == (
        "WEBVTT\n\n1\n00:00:01.200 --> 00:00:03.400\n起きて！\nWake up!\n<i>Now.</i>\n" + tail
    )
    assert merge.render_vtt(result, top="a") == (
        "WEBVTT\n\n1\n00:00:01.200 --> 00:00:03.400\nWake up!\n<i>Now.</i>\n起きて！\n" + tail
    )


@pytest.mark.parametrize(
    "line,rendered",
    [
        ("a --> b", ["a --&gt; b"]),
        ("1 < 2 & 3 > 0", ["1 &lt; 2 &amp; 3 &gt; 0"]),
        ("&amp; &#169;", ["&amp;amp; &amp;#169;"]),  # SubRip has no character references
        ("<v Bob> is text in SubRip", ["&lt;v Bob&gt; is text in SubRip"]),
        ("<I>loud</I> <b>bold</B> <u>under</u>", ["<i>loud</i> <b>bold</b> <u>under</u>"]),
        ('<s>struck</s> <font color="red">red</FONT>', ["struck red"]),
        ("<font face=x></font>", []),  # nothing left to show: an empty line would end the cue
        ("one\ntwo\r\n\rthree", ["one", "two", "three"]),
    ],
)
def test_webvtt_result_escapes_what_would_read_as_markup(line, rendered):
    text = merge.render_vtt([merge.Entry(0, 1000, (line,), ())])
    assert text == "\n".join(["WEBVTT", "", "1", "00:00:00.000 --> 00:00:01.000", *rendered]) + "\n"


# Lines of display text in pieces: (what is written, what shows).
VTT_PIECES = st.sampled_from(
    [("Hi", "Hi"), (" ", " "), ("-->", "-->"), ("<", "<"), (">", ">"), ("&", "&"), ("&amp;", "&amp;")]
    + [("<v Bob>", "<v Bob>"), ("<00:01.000>", "<00:01.000>"), ("<i>", ""), ("</B>", ""), ("<s>", "")]
    + [('<font color="red">', ""), ("</font>", ""), ("字幕", "字幕")]
)
VTT_LINES = st.lists(VTT_PIECES, min_size=1, max_size=6).filter(lambda pieces: "".join(s for _, s in pieces).strip())
VTT_ENTRIES = st.lists(
    st.builds(
        lambda start, length, a, b: (start, start + length, a, b),
        st.integers(0, 400_000_000),
        st.integers(0, 10_000),
        st.lists(VTT_LINES, max_size=2),
        st.lists(VTT_LINES, max_size=2),
    ),
    max_size=5,
)


@settings(max_examples=200, derandomize=True, deadline=None)
@given(VTT_ENTRIES)
def test_webvtt_result_reads_back_with_webvtt_py(generated):
    result = [
        merge.Entry(
            start,
            end,
            tuple("".join(w for w, _ in line) for line in a),
            tuple("".join(w for w, _ in line) for line in b),
        )
        for start, end, a, b in generated
    ]
    captions = webvtt.from_string(merge.render_vtt(result))
    assert [(c.identifier, c.start_time.in_milliseconds(), c.end_time.in_milliseconds()) for c in captions] == [
        (str(number), start, end) for number, (start, end, _, _) in enumerate(generated, start=1)
    ]
    shown = [html.unescape(caption.text) for caption in captions]
    assert shown == ["\n".join("".join(s for _, s in line) for line in b + a) for _, _, a, b in generated]
