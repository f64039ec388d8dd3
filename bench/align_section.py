"""Pairing and index sections: find_intersections against the pure-Python
search and the floor; PyIntervalSearch against intervaltree and bisect."""

import sys

from bench import report
from bench.align_peers import BisectIndex, IntervalTreeIndex, floor_build, floor_inputs, python_find_intersections
from bench.timing import best_times
from bench.tracks import queries, track_pair
from c_vernifier import cue_align


def _same_as_package(what):
    def check(results):
        expected = results["package"]
        for name, got in results.items():
            if got != expected:
                k = next((k for k, (x, y) in enumerate(zip(expected, got)) if x != y), min(len(expected), len(got)))
                raise report.Mismatch(
                    f"{what}: {name}'s result differs from the package's at element {k} "
                    f"({len(got)} elements against {len(expected)})"
                )

    return check


def run_pairing(sizes, options, out):
    rows, met = [], True
    for n in sizes:
        a, b = track_pair(n)
        prebuilt = floor_inputs(cue_align.find_intersections(a, b))
        runners = {
            "package": lambda: cue_align.find_intersections(a, b),
            "python": lambda: python_find_intersections(a, b),
            "floor": lambda: floor_build(prebuilt),
        }
        times = best_times(runners, _same_as_package(f"pairing {n} + {len(b)} cues"), options.budget, options.rounds)
        if options.check_only:
            continue
        search, floor = times["python"] / times["package"], times["floor"] / times["package"]
        ok = search >= 3 and floor >= 1
        met &= ok
        rows.append(
            [
                report.count(len(a)),
                report.count(len(b)),
                report.count(len(prebuilt)),
                report.seconds(times["package"]),
                report.micro(times["package"] / (len(a) + len(b))),
                report.ratio(times["python"], times["package"]),
                report.ratio(times["floor"], times["package"]),
                report.verdict(ok, "≥ 3× Python, ≥ 1× floor"),
            ]
        )
        print(f"  pairing {n}: done", file=sys.stderr, flush=True)
    print(
        f"Pairing: the pure-Python search and the floor give results equal to find_intersections' "
        f"({len(sizes)} track pairs). The floor only builds the same lists and dicts from prebuilt tuples.",
        file=out,
    )
    if rows:
        print("Per cue: package time / (cues of A + cues of B).\n", file=out)
        report.table(["cues A", "cues B", "groups", "package", "per cue", "pure Python", "floor", "target"], rows, out)
    return met


def run_index(track_size, query_count, options, out):
    track = track_pair(track_size)[0]
    spans = queries(track, query_count)
    builders = {"package": cue_align.PyIntervalSearch, "intervaltree": IntervalTreeIndex, "bisect": BisectIndex}
    indexes = {}

    def build(name):
        def go():
            indexes[name] = builders[name](track)

        return go

    built = best_times({name: build(name) for name in builders}, lambda results: None, options.budget, options.rounds)

    def ask(name):
        index = indexes[name]
        return lambda: [index.find_overlapping_intervals(s, e) for s, e in spans]

    answered = best_times(
        {name: ask(name) for name in builders},
        _same_as_package(f"index over {track_size} cues, {query_count} queries"),
        options.budget,
        options.rounds,
    )
    print(
        f"Index: intervaltree and bisect answers equal PyIntervalSearch's for all {report.count(query_count)} "
        "queries, as lists in the package's order (intervaltree is asked for spans overlapping "
        "[start_q - MARGIN, end_q + MARGIN + 1), then filtered by the same start and overlap rule).",
        file=out,
    )
    if options.check_only:
        return True
    build_ok = built["intervaltree"] / built["package"] >= 10
    query_ok = answered["intervaltree"] / answered["package"] >= 10 and answered["bisect"] / answered["package"] >= 3
    rows = [
        [
            "build",
            report.count(track_size),
            report.seconds(built["package"]),
            report.micro(built["package"] / track_size) + " per cue",
            report.ratio(built["intervaltree"], built["package"]),
            report.ratio(built["bisect"], built["package"]),
            report.verdict(build_ok, "≥ 10× intervaltree"),
        ],
        [
            "queries",
            report.count(query_count),
            report.seconds(answered["package"]),
            f"{query_count / answered['package']:,.0f} queries/s, {report.micro(answered['package'] / query_count)}"
            " per query",
            report.ratio(answered["intervaltree"], answered["package"]),
            report.ratio(answered["bisect"], answered["package"]),
            report.verdict(query_ok, "≥ 10× intervaltree, ≥ 3× bisect"),
        ],
    ]
    print(f"Track of {report.count(track_size)} cues; each query spans 0.5 to 5 s.\n", file=out)
    report.table(["operation", "count", "package", "rate", "intervaltree", "bisect", "target"], rows, out)
    return build_ok and query_ok
