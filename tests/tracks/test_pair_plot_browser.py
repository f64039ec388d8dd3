"""The HTML picture of a pairing in a real browser (headless Chromium): the
lanes, a mark per cue and a link per group in the rendered page, its script
running whatever the cue texts hold, and its keys moving along the time axis.
A screenshot of each page is kept beside it in the test's folder."""

import html
import os
import re
import shutil
import subprocess

import pytest

from c_vernifier.pairing import pair
from c_vernifier.tracks.pair_plot import PlotFormat, render
from conftest import vernify, write_track
from plot_shapes import read_page
from test_pair_plot import HOSTILE, TRACK_A, TRACK_B, check_marks_and_links, cues

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
# What the sanitizer run preloads and sets for Python is not for the browser.
NOT_FOR_THE_BROWSER = ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS", "PYTHONMALLOC")


@pytest.fixture
def browse(tmp_path):
    """Loads a page in headless Chromium: returns its DOM after the page's
    script ran, and saves a screenshot."""
    if CHROMIUM is None:
        if os.environ.get("CI"):
            pytest.fail("chromium is not installed: scripts/test.sh installs it")
        pytest.skip("chromium is not installed (scripts/test.sh installs it)")
    env = {k: v for k, v in os.environ.items() if k not in NOT_FOR_THE_BROWSER}

    def run(page, fragment="", *, screenshot=None):
        url = page.as_uri() + fragment
        command = [
            CHROMIUM,
            "--headless",
            "--no-sandbox",  # as root, as in CI
            "--disable-gpu",
            "--no-first-run",
            f"--user-data-dir={tmp_path / 'profile'}",
            "--window-size=1200,500",
            "--hide-scrollbars",
        ]
        if screenshot is not None:
            shot = subprocess.run(
                [*command, f"--screenshot={screenshot}", url], capture_output=True, text=True, env=env, timeout=120
            )
            assert shot.returncode == 0, shot.stderr[-3000:]
            assert screenshot.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
        proc = subprocess.run([*command, "--dump-dom", url], capture_output=True, text=True, env=env, timeout=120)
        assert proc.returncode == 0, proc.stderr[-3000:]
        return proc.stdout

    return run


def test_the_page_shows_both_lanes_a_mark_per_cue_and_a_link_per_group(tmp_path, browse):
    write_track(tmp_path / "a.srt", [(c["start"], c["end"], c["text"]) for c in TRACK_A])
    write_track(tmp_path / "b.srt", [(c["start"], c["end"], c["text"]) for c in TRACK_B])
    proc = vernify("pair", "a.srt", "b.srt", "--plot", "pairing.html", cwd=tmp_path)
    assert proc.returncode == 0, proc.stderr
    dom = read_page(browse(tmp_path / "pairing.html", screenshot=tmp_path / "pairing.png"))
    assert len(dom.marks("a")) == len(TRACK_A) and len(dom.marks("b")) == len(TRACK_B)
    check_marks_and_links(pair(TRACK_A, TRACK_B), dom)
    assert dom.ticks[:3] == ["0:00:00", "0:00:02", "0:00:04"]  # drawn by the page's script


def test_cue_texts_cannot_break_the_page(tmp_path, browse):
    track = cues(*((k * 3000, k * 3000 + 2000, text) for k, text in enumerate(HOSTILE)))
    pairing = pair(track, track[:1])
    page = tmp_path / "hostile.html"
    page.write_text(render(pairing, "<b>a</b>.srt", "</script>.srt", PlotFormat.HTML), encoding="utf-8")
    text = browse(page, screenshot=tmp_path / "hostile.png")
    dom = read_page(text)
    check_marks_and_links(pairing, dom)
    assert dom.scripts == 1 and dom.ticks  # only the page's own script, and it ran
    assert not {"b", "i"} & set(dom.body_tags)
    assert "<title>&lt;b&gt;a&lt;/b&gt;.srt \u2194 &lt;/script&gt;.srt</title>" in text


KEYS = ["+", "ArrowRight", "n", "n", "Home", "0"]
PRESS = """<script>
const record = document.createElement("pre");
record.id = "record";
for (const key of %s) {
  document.dispatchEvent(new KeyboardEvent("keydown", {key, bubbles: true}));
  record.textContent += location.hash + "\\n";
}
document.body.append(record);
</script>
</body>"""


def test_keys_zoom_and_move_along_the_time_axis(tmp_path, browse):
    # Twenty minutes, cues every 10 s in both tracks; B's cues at 12:00 and 15:00 pair with nothing.
    track_a = cues(*((t, t + 2000, f"a{t}") for t in range(0, 1_200_000, 10_000) if t not in (720_000, 900_000)))
    track_b = cues(*((t, t + 2000, f"b{t}") for t in range(0, 1_200_000, 10_000)))
    page = tmp_path / "film.html"
    text = render(pair(track_a, track_b), "a.srt", "b.srt", PlotFormat.HTML)
    page.write_text(text.replace("</body>", PRESS % KEYS), encoding="utf-8")
    dom = browse(page, "#t=300000&z=4", screenshot=tmp_path / "film.png")
    record = html.unescape(re.search(r'<pre id="record">(.*?)</pre>', dom, re.S).group(1)).split()
    places = [tuple(map(float, re.fullmatch(r"#t=(-?\d+)&z=([\d.e+-]+)", entry).groups())) for entry in record]
    assert len(places) == len(KEYS)
    (t1, z1), (t2, z2), (t3, z3), (t4, z4), (t5, z5), (t6, z6) = places
    assert abs(t1 - 300_000) <= 200 and z1 == 8  # "+" doubles the zoom about the middle
    assert t2 > t1 + 10_000 and z2 == z1  # a quarter of a screen on
    assert abs(t3 - 720_000) <= 200 and abs(t4 - 900_000) <= 200 and z4 == z1  # "n": the next lone cue
    assert t5 < 100_000 and z5 == z1  # Home: the start at the left edge
    assert z6 < 1 and t6 == pytest.approx(601_000, abs=10_000)  # "0": the whole film
