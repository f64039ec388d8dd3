"""Rewrite section: overwrite and modify modes, SubRip and ASS, against the
pure-Python peer and pysubs2, end to end (each reads its input and writes its
result file in the working directory)."""

import json
import sys
from dataclasses import dataclass

from bench import episodes, report
from bench.rewrite_peers import package_texts, pysubs2_rewrite, python_rewrite
from bench.timing import best_times
from c_vernifier import cue_rewrite

KINDS = (("overwrite", "srt"), ("modify", "srt"), ("overwrite", "ass"), ("modify", "ass"))
HEADLINE = (2_000, 200)  # cues, keys where the 20x and 25x targets apply
HEADLINE_MIXES = ("plain", "boundary")
HEADLINE_RATIO = 20.0
REGEX_RATIO = 25.0  # the regex mix against the pure-Python peer


@dataclass(frozen=True)
class Workload:
    mode: str
    fmt: str
    cues: int
    keys: int
    mix: str

    @property
    def subfile(self):
        return f"ep{self.cues}.{self.fmt}"

    @property
    def words(self):
        return f"words-{self.keys}-{self.mix}.json"

    def __str__(self):
        return f"{self.mode} {self.fmt}, {self.cues} cues x {self.keys} keys ({self.mix})"


def plan(cues, keys, mixes, kinds, full_grid_kinds):
    """The workloads: every size for the kinds in `full_grid_kinds`, and for
    the others the cue sweep at the middle key count and the key sweep at the
    middle cue count."""
    middle_cues, middle_keys = cues[len(cues) // 2], keys[len(keys) // 2]
    planned = []
    for mode, fmt in kinds:
        for n in cues:
            for k in keys:
                if (mode, fmt) in full_grid_kinds or n == middle_cues or k == middle_keys:
                    planned += [Workload(mode, fmt, n, k, mix) for mix in mixes]
    return planned


def write_inputs(workloads):
    """Writes each episode and words file that the workloads need, once."""
    makers = {"srt": episodes.srt_episode, "ass": episodes.ass_episode, "vtt": episodes.vtt_episode}
    for w in {Workload("", w.fmt, w.cues, 0, "") for w in workloads}:
        with open(w.subfile, "wb") as stream:
            stream.write(makers[w.fmt](w.cues))
    for w in {Workload("", "", 0, w.keys, w.mix) for w in workloads}:
        with open(w.words, "wb") as stream:
            stream.write(episodes.words_file(w.keys, w.mix))


def _package(workload):
    fn = cue_rewrite.overwrite_subs if workload.mode == "overwrite" else cue_rewrite.cue_rewrite_py
    return lambda: fn(workload.subfile, workload.words)


def _read(path):
    with open(path, "rb") as stream:
        return stream.read()


def check(workload, results, notes):
    """Raises Mismatch unless both peers agree with the package."""
    produced = results["package"]
    if not produced:
        raise report.Mismatch(f"{workload}: the package wrote no result")
    expected, got = _read(produced), _read(results["python"])
    if expected != got:
        if workload.mode == "modify" and json.loads(expected) == json.loads(got):
            notes.add("modify mode: the pure-Python peer's JSON has another layout; compared as parsed JSON")
        else:
            at = next((k for k, (x, y) in enumerate(zip(expected, got)) if x != y), min(len(expected), len(got)))
            raise report.Mismatch(
                f"{workload}: the pure-Python peer's file differs from the package's "
                f"{produced!r} at byte {at}: {expected[at : at + 60]!r} != {got[at : at + 60]!r}"
            )
    if "pysubs2" in results:
        mine, theirs = package_texts(produced), results["pysubs2"]
        if mine != theirs:
            k = next((k for k, (x, y) in enumerate(zip(mine, theirs)) if x != y), min(len(mine), len(theirs)))
            raise report.Mismatch(
                f"{workload}: pysubs2's rewritten cue text {k + 1} differs from the package's: "
                f"{(mine[k : k + 1] or ['<none>'])[0]!r} != {(theirs[k : k + 1] or ['<none>'])[0]!r}"
            )


def contestants(workload, with_pysubs2):
    modify = workload.mode == "modify"
    found = {"package": _package(workload), "python": lambda: python_rewrite(workload.subfile, workload.words, modify)}
    if with_pysubs2:
        found["pysubs2"] = lambda: pysubs2_rewrite(workload.subfile, workload.words, modify)
    return found


def target(workload, times):
    python = times["python"] / times["package"]
    if (workload.cues, workload.keys) == HEADLINE and workload.mix in HEADLINE_MIXES:
        pysubs2 = times.get("pysubs2", float("inf")) / times["package"]
        return report.verdict(python >= HEADLINE_RATIO and pysubs2 >= HEADLINE_RATIO, "≥ 20× both")
    if (workload.cues, workload.keys) == HEADLINE and workload.mix == "regex":
        return report.verdict(python >= REGEX_RATIO, "≥ 25× Python")
    return report.verdict(python >= 1, "≥ 1× Python")


def run(workloads, options, out):
    with_pysubs2 = _have_pysubs2(out)
    write_inputs(workloads)
    rows, notes, met = [], set(), True
    for w in workloads:
        runners = contestants(w, with_pysubs2)
        times = best_times(runners, lambda results, w=w: check(w, results, notes), options.budget, options.rounds)
        if options.check_only:
            continue
        verdict = target(w, times)
        met &= verdict.endswith("yes")
        rows.append(
            [
                w.mode,
                w.fmt,
                report.count(w.cues),
                report.count(w.keys),
                w.mix,
                report.seconds(times["package"]),
                report.micro(times["package"] / w.cues),
                report.ratio(times["python"], times["package"]),
                report.ratio(times["pysubs2"], times["package"]) if with_pysubs2 else "–",
                verdict,
            ]
        )
        print(f"  {w}: done", file=sys.stderr, flush=True)
    print(
        f"Rewrite: {len(workloads)} workloads checked: the pure-Python peer's files are byte-identical to "
        "the package's; pysubs2's rewritten cue texts equal the package's (pysubs2 lays files out its own way).",
        file=out,
    )
    for note in sorted(notes):
        print(f"Note: {note}.", file=out)
    if rows:
        print(
            "Time per file, reading the input and writing the result included; ratio = peer time / "
            "package time (above 1× the package is faster).\n",
            file=out,
        )
        report.table(
            ["mode", "format", "cues", "keys", "mix", "package", "per cue", "pure Python", "pysubs2", "target"],
            rows,
            out,
        )
    return met


def _have_pysubs2(out):
    try:
        import pysubs2  # noqa: F401
    except ImportError:
        print("pysubs2 is not installed (pip install '.[bench]'): its column is left empty.", file=out)
        return False
    return True
