"""Times the pairing module on large synthetic tracks and prints the figures.

    python bench/bench_align.py [--cues N]
"""
import argparse
import random
import time
import tracemalloc

from c_vernifier import cue_align


def track(n, rng, offset):
    cues, t = [], 0
    for k in range(n):
        t += rng.randint(200, 3000)
        length = rng.randint(500, 4000)
        text = f"line {k}"
        cues.append({"start": t + offset, "end": t + offset + length, "text": text, "original": text, "nl": 1})
    return cues


def best_of(repeats, fn):
    times = []
    for _ in range(repeats):
        started = time.perf_counter()
        result = fn()
        times.append(time.perf_counter() - started)
    return min(times), result


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cues", type=int, default=100_000)
    parser.add_argument("--queries", type=int, default=20_000)
    args = parser.parse_args()
    rng = random.Random(1)
    a, b = track(args.cues, rng, 0), track(args.cues, rng, 150)

    seconds, groups = best_of(3, lambda: cue_align.find_intersections(a, b))
    print(f"find_intersections: {args.cues} + {args.cues} cues -> {len(groups)} groups "
          f"in {seconds * 1000:.1f} ms ({2 * args.cues / seconds / 1e6:.2f} M cues/s)")

    seconds, index = best_of(3, lambda: cue_align.PyIntervalSearch(a))
    print(f"PyIntervalSearch: built over {args.cues} cues in {seconds * 1000:.1f} ms")

    end = a[-1]["end"]
    spans = [(s, s + rng.randint(500, 5000)) for s in (rng.randint(0, end) for _ in range(args.queries))]
    seconds, found = best_of(3, lambda: [index.find_overlapping_intervals(s, e) for s, e in spans])
    total = sum(len(f) for f in found)
    print(f"find_overlapping_intervals: {args.queries} queries, {total} records returned "
          f"in {seconds * 1000:.1f} ms ({seconds / args.queries * 1e6:.2f} us/query)")

    tracemalloc.start()
    cue_align.find_intersections(a, b)
    _, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    print(f"find_intersections: peak Python allocation {peak / 2**20:.1f} MiB (result objects)")


if __name__ == "__main__":
    main()
