"""Synthetic track pairs and index queries for the pairing benchmark.

An original track and a translation derived from it the way a second
subtitle team would time it: some lines split in two, some neighbours merged,
and every time jittered by up to 900 ms. Fixed seeds make every run the same.
"""

import random

from bench.episodes import PHRASES

TRACK_SEED = 100
QUERY_SEED = 200
JITTER_MS = 900


def _cue(start, end, text):
    return {"start": start, "end": end, "text": text, "original": text, "nl": 1}


def original_track(count):
    rng = random.Random(TRACK_SEED + count)
    cues, start = [], 0
    for k in range(count):
        start += rng.randint(300, 3000)
        cues.append(_cue(start, start + rng.randint(800, 5000), f"{k}: {rng.choice(PHRASES)}"))
    return cues


def translation_track(original):
    """Split about 15 % of the lines, merge about 15 % with their successor,
    jitter both ends of every cue; sorted by start like a real track."""
    rng = random.Random(TRACK_SEED - len(original))
    derived, k = [], 0
    while k < len(original):
        cue, pick = original[k], rng.random()
        if pick < 0.15 and cue["end"] - cue["start"] > 1600:
            middle = rng.randint(cue["start"] + 700, cue["end"] - 700)
            derived += [(cue["start"], middle, "first half"), (middle, cue["end"], "second half")]
        elif pick < 0.3 and k + 1 < len(original):
            derived.append((cue["start"], original[k + 1]["end"], "merged lines"))
            k += 1
        else:
            derived.append((cue["start"], cue["end"], "translated line"))
        k += 1
    cues = []
    for start, end, text in derived:
        start += rng.randint(-JITTER_MS, JITTER_MS)
        end = max(end + rng.randint(-JITTER_MS, JITTER_MS), start + 200)
        cues.append(_cue(start, end, text))
    cues.sort(key=lambda cue: cue["start"])
    return cues


def track_pair(count):
    original = original_track(count)
    return original, translation_track(original)


def queries(track, count):
    """(start_q, end_q) spans of 0.5 to 5 s spread over the track's time."""
    rng = random.Random(QUERY_SEED + count)
    last = track[-1]["end"] if track else 0
    spans = []
    for _ in range(count):
        start = rng.randint(0, last)
        spans.append((start, start + rng.randint(500, 5000)))
    return spans
