"""Subtitle section: Rewriter.rewrite_subtitle over a whole episode held in
memory (SubRip, ASS and WebVTT), beside rewrite_many over the same cue texts,
with and without markup, and beside the overwrite mode on the episode's file
(SubRip and ASS), and beside rewrite_subtitle asked for the keys an earlier
key left nothing to change (shadows=True, as the tool asks unless --quiet).
Checks first that each cue's text after rewrite_subtitle is rewrite_many's
with the format's markup. Target: WebVTT within 1.2x of SubRip per cue."""

import sys

from bench import report
from bench.rewrite_section import Workload, write_inputs
from bench.timing import best_times
from c_vernifier import Rewriter, cue_rewrite

KINDS = ("srt", "ass", "vtt")
# The kinds the overwrite mode reads.
OVERWRITE_KINDS = ("srt", "ass")
VTT_RATIO = 1.2


def _check(what, rewriter, data, kind):
    def check(results):
        result = results["rewrite_subtitle"]
        before = [cue.before for cue in result.cues]
        expected = rewriter.rewrite_many(before, markup=kind)
        got = [cue.after for cue in result.cues]
        if got != expected:
            k = next(k for k, (x, y) in enumerate(zip(expected, got)) if x != y)
            raise report.Mismatch(f"{what}: cue {k + 1} after rewrite_subtitle differs from rewrite_many's: {got[k]!r}")
        if not result.cues or (result.data == data) != (got == before):
            raise report.Mismatch(f"{what}: rewrite_subtitle's bytes do not follow its cues")
        if results["shadows"].data != result.data:
            raise report.Mismatch(f"{what}: rewrite_subtitle's bytes differ when asked for shadows")

    return check


def run(cues, keys, mixes, options, out):
    rows = []
    srt_episodes = {}  # mix: the SubRip episode's bytes
    per_cue = {}  # mix: rewrite_subtitle's time per cue for SubRip and WebVTT, timed in the same rounds
    for kind in KINDS:
        workloads = {mix: Workload("overwrite", kind, cues, keys, mix) for mix in mixes}
        write_inputs(workloads.values())
        for mix in mixes:
            workload = workloads[mix]
            with open(workload.subfile, "rb") as stream:
                data = stream.read()
            if kind == "srt":
                srt_episodes[mix] = data
            rewriter = Rewriter(workload.words)
            texts = [cue.before for cue in rewriter.rewrite_subtitle(data, kind).cues]
            runners = {
                "rewrite_subtitle": lambda r=rewriter, k=kind: r.rewrite_subtitle(data, k),
                "shadows": lambda r=rewriter, k=kind: r.rewrite_subtitle(data, k, shadows=True),
                "rewrite_many": lambda r=rewriter: r.rewrite_many(texts),
                "rewrite_many markup": lambda r=rewriter, k=kind: r.rewrite_many(texts, markup=k),
            }
            if kind in OVERWRITE_KINDS:
                runners["overwrite"] = lambda w=workload: cue_rewrite.overwrite_subs(w.subfile, w.words)
            else:
                # SubRip again, in the same rounds, for a ratio the machine's load changes less.
                runners["srt rewrite_subtitle"] = lambda r=rewriter, d=srt_episodes[mix]: r.rewrite_subtitle(d, "srt")
            what = f"{kind}, {cues} cues x {keys} keys ({mix})"
            times = best_times(runners, _check(what, rewriter, data, kind), options.budget, options.rounds)
            if options.check_only:
                continue
            if "srt rewrite_subtitle" in times:
                per_cue[mix] = (times["srt rewrite_subtitle"] / cues, times["rewrite_subtitle"] / cues)
            rows.append(
                [
                    kind,
                    mix,
                    report.micro(times["rewrite_subtitle"] / cues),
                    report.micro(times["shadows"] / cues),
                    report.micro(times["rewrite_many"] / cues),
                    report.micro(times["rewrite_many markup"] / cues),
                    report.micro(times["overwrite"] / cues) if "overwrite" in times else "—",
                    f"{times['rewrite_subtitle'] / times['rewrite_many markup']:.2f}×",
                ]
            )
            print(f"  subtitle {what}: done", file=sys.stderr, flush=True)
    print(
        f"Subtitle: rewrite_subtitle over the {cues:,}-cue episode held in memory gives, cue for cue, the texts "
        "rewrite_many gives with the format's markup.",
        file=out,
    )
    if rows:
        print(
            "Time per cue. shadows: rewrite_subtitle with shadows=True; "
            "rewrite_many: the cue texts as rewrite_subtitle reads them, whole; with markup: the rule "
            "between markup, as rewrite_subtitle applies it; overwrite: the file mode on the episode's file; "
            "last column: rewrite_subtitle over rewrite_many with markup (reading, cue list, result bytes).\n",
            file=out,
        )
        report.table(
            [
                "kind",
                "mix",
                "rewrite_subtitle",
                "shadows",
                "rewrite_many",
                "with markup",
                "overwrite",
                "subtitle/markup",
            ],
            rows,
            out,
        )
    return _vtt_verdict(per_cue, mixes, out) if rows else True


def _vtt_verdict(per_cue, mixes, out):
    """Prints WebVTT's rewrite_subtitle time per cue over SubRip's, both
    timed in the same rounds; whether each is within VTT_RATIO."""
    met = True
    rows = []
    for mix in mixes:
        srt, vtt = per_cue[mix]
        ok = vtt / srt <= VTT_RATIO
        met &= ok
        rows.append(
            [mix, report.micro(srt), report.micro(vtt), f"{vtt / srt:.2f}×", report.verdict(ok, f"≤ {VTT_RATIO:g}×")]
        )
    print(
        "\nWebVTT over SubRip: rewrite_subtitle's time per cue on the same episode, the two timed in the same "
        "rounds.\n",
        file=out,
    )
    report.table(["mix", "srt", "vtt", "vtt/srt", "target"], rows, out)
    return met
