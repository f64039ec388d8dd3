"""Plot section: a two-hour film of 1,500 cues per track, paired and drawn as
the SVG rows and as the HTML page; each drawing's time and size.

The time is end to end from the two tracks in memory: pairing, the picture's
records, the document's text and writing it to a file.
"""

import os
import random
import sys

from bench import report
from bench.timing import best_times
from bench.tracks import translation_track
from c_vernifier.pairing import pair
from c_vernifier.tracks.pair_plot import PlotFormat, render

FILM_SEED = 300
FILM_MS = 2 * 3600 * 1000
TARGET_S = 1.0


def film(cues):
    """Two tracks of `cues` cues each over two hours: an original and a
    translation with lines split, merged and jittered (bench.tracks)."""
    rng = random.Random(FILM_SEED + cues)
    gap = FILM_MS // cues
    original, start = [], 0
    for k in range(cues + cues // 10):  # the translation merges more lines than it splits
        start += rng.randint(gap // 4, gap * 7 // 4)
        end = start + rng.randint(800, 5000)
        text = f"{k}: line <b>{k}</b> & more"
        original.append({"start": start, "end": end, "text": text, "original": text, "nl": 1})
    return original[:cues], translation_track(original)[:cues]


def run(cues, options, out):
    track_a, track_b = film(cues)
    rows, met = [], True
    for kind in PlotFormat:
        path = f"film.{kind.value}"

        def draw(kind=kind, path=path):
            text = render(pair(track_a, track_b), "film.en.srt", "film.ja.srt", kind)
            with open(path, "w", encoding="utf-8") as stream:
                stream.write(text)

        times = best_times({"package": draw}, lambda results: None, options.budget, options.rounds)
        if options.check_only:
            continue
        seconds = times["package"]
        ok = seconds < TARGET_S
        met &= ok
        span = max(c["end"] for c in track_a + track_b) - min(c["start"] for c in track_a + track_b)
        rows.append(
            [
                kind.value,
                report.count(len(track_a)),
                report.count(len(track_b)),
                f"{span / 3_600_000:.2f} h",
                report.seconds(seconds),
                report.size(os.path.getsize(path)),
                report.verdict(ok, f"< {TARGET_S:g} s"),
            ]
        )
        print(f"  plot {kind.value}: done", file=sys.stderr, flush=True)
    if rows:
        print("Pairing and drawing, from both tracks in memory to the written file.\n", file=out)
        report.table(["picture", "cues A", "cues B", "film", "time", "size", "target"], rows, out)
    return met
