"""Generated films and their distorted copies for the sync benchmark.

A film's dialogue comes in scenes: lines of 1-7 s with short pauses between
them, longer silences between scenes, 400-1500 lines in all. A target is a
copy of the film moved off its time line (a constant offset; a framerate
change plus an offset; one to three cuts of 5-120 s plus an offset) and then
roughened (10 % of lines dropped, 5 % split, 5 % merged, every boundary
jittered by up to 150 ms). Its reference is the film itself, a re-segmented
copy, or an "other language" copy: boundaries moved by 300-800 ms either way
and lines split, merged and dropped differently. Each target carries its true
map, so that every line's error can be measured. Fixed seeds make every run
the same.
"""

import bisect
import random
from dataclasses import dataclass, field

FPS = (24000 / 1001, 24.0, 25.0, 30000 / 1001, 30.0)
CLASSES = ("offset", "framerate", "cuts")
REFERENCES = ("same", "resegmented", "other-language")


@dataclass
class TrueMap:
    """Target time -> film time: `ratio` and `offset` per piece; pieces start
    at `starts` (target time); `holes` are target stretches that the film does
    not have (inserted material), where no time is true."""

    starts: list = field(default_factory=lambda: [float("-inf")])
    ratios: list = field(default_factory=lambda: [1.0])
    offsets: list = field(default_factory=lambda: [0.0])
    holes: list = field(default_factory=list)

    def __call__(self, t):
        if any(lo <= t < hi for lo, hi in self.holes):
            return None
        k = bisect.bisect_right(self.starts, t) - 1
        return t * self.ratios[k] + self.offsets[k]


@dataclass
class Case:
    kind: str
    reference_kind: str
    reference: list
    target: list
    truth: TrueMap
    description: str


def film(rng, count=None):
    count = count or rng.randint(400, 1500)
    cues, t = [], rng.randint(20_000, 120_000)
    while len(cues) < count:
        for _ in range(rng.randint(3, 30)):
            length = int(min(7000, max(1000, rng.lognormvariate(7.9, 0.45))))
            cues.append((t, t + length))
            t += length + int(min(4000, rng.lognormvariate(6.0, 0.8)) + 80)
            if len(cues) == count:
                break
        t += rng.randint(4000, 60_000)
    return cues


def _split(rng, cue):
    start, end = cue
    middle = rng.randint(start + (end - start) // 3, end - (end - start) // 3)
    pause = rng.randint(0, 200)
    return [(start, middle), (min(middle + pause, end - 1), end)]


def resegment(rng, cues, split, merge, drop=0.0):
    out, k = [], 0
    while k < len(cues):
        pick = rng.random()
        if pick < drop:
            k += 1
            continue
        if pick < drop + split and cues[k][1] - cues[k][0] >= 1500:
            out += _split(rng, cues[k])
        elif pick < drop + split + merge and k + 1 < len(cues) and cues[k + 1][0] - cues[k][1] < 2000:
            out.append((cues[k][0], cues[k + 1][1]))
            k += 1
        else:
            out.append(cues[k])
        k += 1
    return out


def jitter(rng, cues, most, least=0, shortest=300):
    out = []
    for start, end in cues:
        s = start + rng.choice((-1, 1)) * rng.randint(least, most)
        e = end + rng.choice((-1, 1)) * rng.randint(least, most)
        out.append((s, max(e, s + shortest)))
    return sorted(out)


def other_language(rng, cues):
    """Another team's timing of the same lines."""
    return jitter(rng, resegment(rng, cues, split=0.1, merge=0.1, drop=0.05), most=800, least=300, shortest=700)


def reference_for(rng, cues, kind):
    if kind == "same":
        return list(cues)
    if kind == "resegmented":
        return sorted(resegment(rng, cues, split=0.15, merge=0.15))
    return other_language(rng, cues)


def _moved(cues, forward):
    return [(round(forward(s)), round(forward(e))) for s, e in cues]


def distort(rng, cues, kind):
    """The target (film lines moved off the time line) and its true map."""
    offset = rng.choice((-1, 1)) * rng.uniform(500, 30_000)
    if kind == "offset":
        return _moved(cues, lambda t: t + offset), TrueMap(offsets=[-offset]), f"offset {offset / 1000:+.1f} s"
    if kind == "framerate":
        src, dst = rng.sample(FPS, 2)
        ratio = src / dst  # target time = film time * ratio + offset
        target = _moved(cues, lambda t: t * ratio + offset)
        truth = TrueMap(ratios=[1 / ratio], offsets=[-offset / ratio])
        return target, truth, f"{src:.3f} -> {dst:.3f} fps, offset {offset / 1000:+.1f} s"
    return _cut(rng, cues, offset)


def _cut(rng, cues, offset):
    first, last = cues[0][0], cues[-1][1]
    count = rng.randint(1, 3)
    places = sorted(rng.uniform(first + 60_000, last - 60_000) for _ in range(count))
    target, truth = [], TrueMap(starts=[float("-inf")], offsets=[-offset])
    shift, notes, k = offset, [], 0
    for place in places:
        length = rng.uniform(5_000, 120_000)
        while k < len(cues) and cues[k][0] < place:
            target.append((round(cues[k][0] + shift), round(cues[k][1] + shift)))
            k += 1
        if rng.random() < 0.5:
            # Removed from the target: the film's lines in the stretch are gone.
            while k < len(cues) and cues[k][0] < place + length:
                k += 1
            at = place + shift
            shift -= length
            notes.append(f"-{length / 1000:.0f} s")
        else:
            # Inserted into the target: new lines that the film does not have.
            at = place + shift
            t = at + rng.uniform(500, 3000)
            while t + 1000 < at + length - 500:
                d = rng.uniform(1000, 5000)
                target.append((round(t), round(min(t + d, at + length - 500))))
                t += d + rng.uniform(300, 3000)
            truth.holes.append((at, at + length))
            shift += length
            notes.append(f"+{length / 1000:.0f} s")
        truth.starts.append(at)
        truth.ratios.append(1.0)
        truth.offsets.append(-shift)
    target += [(round(s + shift), round(e + shift)) for s, e in cues[k:]]
    return target, truth, f"cuts {', '.join(notes)}, offset {offset / 1000:+.1f} s"


def roughen(rng, cues):
    """10 % dropped, 5 % split, 5 % merged, ±150 ms jitter."""
    return jitter(rng, resegment(rng, cues, split=0.05, merge=0.05, drop=0.1), most=150, shortest=200)


def cases(per_class, seed=2700, size=None):
    """`per_class` cases for every distortion class and reference kind."""
    rng = random.Random(seed)
    out = []
    for kind in CLASSES:
        for reference_kind in REFERENCES:
            for _ in range(per_class):
                cues = film(rng, size)
                target, truth, description = distort(rng, cues, kind)
                target = roughen(rng, sorted(target))
                out.append(
                    Case(kind, reference_kind, reference_for(rng, cues, reference_kind), target, truth, description)
                )
    return out


def apply_map(segments, t):
    """Where the engine's map sends target time t."""
    for start, end, ratio, offset in segments:
        if (start is None or t >= start) and (end is None or t < end):
            return t * ratio + offset
    raise ValueError(f"no segment holds {t}")


def errors(case, mapped_starts):
    """Absolute error in ms of each target line that has a true time."""
    out = []
    for (start, _), mapped in zip(case.target, mapped_starts):
        true = case.truth(start)
        if true is not None:
            out.append(abs(mapped - true))
    return out
