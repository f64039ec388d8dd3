"""Rewriter section: Rewriter.rewrite_many over the cue texts of one episode,
beside the file modes on that episode and the pure-Python peer on the same
texts; then the same batch split over several threads, beside one thread."""

import os
import statistics
import sys
import threading
import time

from bench import episodes, report
from bench.rewrite_peers import apply_rules, compile_rules, package_texts
from bench.rewrite_section import Workload, write_inputs
from bench.timing import best_times, timed
from c_vernifier import Rewriter, cue_rewrite

THREADS = 4
THREAD_TARGET = 1.6
# Smaller batches take a share of a millisecond per thread, about what
# starting the threads costs: there four threads must only not be slower.
THREAD_TARGET_CUES = 20_000
# A ratio of two best times on a shared machine needs more rounds than one
# best time does.
THREAD_ROUNDS = 60


def cue_texts(count):
    """The SubRip episode's cue texts as the modes read them: lines joined by
    one blank, italics as <i>."""
    return [" ".join(episodes.srt_lines(lines, italic)) for _, _, lines, italic in episodes.cue_lines(count)]


def _check(what, expected):
    def check(results):
        for name in ("rewrite_many", "made+rewrite_many", "python"):
            got = results.get(name, expected)
            if got != expected:
                k = next(k for k, (x, y) in enumerate(zip(expected, got)) if x != y)
                raise report.Mismatch(f"{what}: {name}'s text {k + 1} differs from the modify mode's: {got[k]!r}")

    return check


def _split(texts, parts):
    size = -(-len(texts) // parts)
    return [texts[k : k + size] for k in range(0, len(texts), size)]


def threaded(rewriter, texts, threads):
    """Seconds for `threads` threads started together, each rewriting its
    share of `texts` with one rewrite_many call; checks the joined results."""
    shares = _split(texts, threads)
    results = [None] * len(shares)
    barrier = threading.Barrier(len(shares) + 1)

    def work(k):
        barrier.wait()
        results[k] = rewriter.rewrite_many(shares[k])

    workers = [threading.Thread(target=work, args=(k,)) for k in range(len(shares))]
    for worker in workers:
        worker.start()
    started = time.perf_counter()
    barrier.wait()
    for worker in workers:
        worker.join()
    seconds = time.perf_counter() - started
    return seconds, [text for share in results for text in share]


def threaded_times(rewriter, texts, counts, rounds):
    """{threads: [seconds of each round]} for each thread count in `counts`,
    their rounds taken in turns so that every count meets the same machine;
    checks each round's joined results."""
    expected = rewriter.rewrite_many(texts)
    times = {threads: [] for threads in counts}
    for _ in range(rounds):
        for threads in counts:
            _, (seconds, got) = timed(threaded, rewriter, texts, threads)
            if got != expected:
                raise report.Mismatch(f"{threads} threads: the joined results differ from one rewrite_many call")
            times[threads].append(seconds)
    return times


def run(cues, keys, mixes, options, out):
    workloads = {mix: Workload("modify", "srt", cues, keys, mix) for mix in mixes}
    write_inputs(workloads.values())
    texts = cue_texts(cues)
    rows, thread_rows, met = [], [], True
    for mix in mixes:
        subfile, words = workloads[mix].subfile, workloads[mix].words
        rewriter = Rewriter(words, order="bytes")  # the modes apply keys in byte order
        rules = compile_rules(words, as_bytes=False)
        runners = {
            "modify": lambda w=words: cue_rewrite.cue_rewrite_py(subfile, w),
            "overwrite": lambda w=words: cue_rewrite.overwrite_subs(subfile, w),
            "rewrite_many": lambda r=rewriter: r.rewrite_many(texts),
            "made+rewrite_many": lambda w=words: Rewriter(w, order="bytes").rewrite_many(texts),
        }
        what = f"{cues} cues x {keys} keys ({mix})"
        check = _check(what, package_texts(cue_rewrite.cue_rewrite_py(subfile, words)))
        times = best_times(runners, check, options.budget, options.rounds)
        # The pure-Python peer alone takes longer than the budget: timed in
        # the same rounds, it would leave the package one round.
        python = {"python": lambda r=rules: [apply_rules(text, r) for text in texts]}
        times.update(best_times(python, check, options.budget, options.rounds))
        if options.check_only:
            continue
        fastest_mode = min(times["modify"], times["overwrite"])
        ok = times["rewrite_many"] <= fastest_mode
        met &= ok
        rows.append(
            [
                mix,
                report.micro(times["rewrite_many"] / cues),
                report.micro(times["made+rewrite_many"] / cues),
                report.micro(times["modify"] / cues),
                report.micro(times["overwrite"] / cues),
                report.micro(times["python"] / cues),
                report.ratio(times["python"], times["rewrite_many"]),
                report.verdict(ok, "≤ file modes"),
            ]
        )
        times = threaded_times(rewriter, texts, (1, THREADS), max(options.rounds, THREAD_ROUNDS))
        one, many = min(times[1]), min(times[THREADS])
        speedup = one / many
        enough_cores = (os.cpu_count() or 1) >= 2
        wanted = THREAD_TARGET if cues >= THREAD_TARGET_CUES else 1.0
        thread_ok = speedup >= wanted or not enough_cores
        met &= thread_ok
        thread_rows.append(
            [
                mix,
                report.seconds(one),
                report.seconds(many),
                f"{speedup:.2f}×",
                f"{statistics.median(times[1]) / statistics.median(times[THREADS]):.2f}×",
                report.verdict(thread_ok, f"≥ {wanted:g}× on 2+ cores"),
            ]
        )
        print(f"  rewriter {what}: done", file=sys.stderr, flush=True)
    print(
        f"Rewriter: rewrite_many over the {cues:,} cue texts of the SubRip episode gives the modify mode's texts, "
        "and so does the pure-Python peer (the words compiled with `re`, applied in memory).",
        file=out,
    )
    if not rows:
        return met
    print(
        "Time per cue. rewrite_many: the Rewriter made beforehand; made+rewrite_many: made from the words file in "
        "the timed call; the file modes read the episode and write their result file.\n",
        file=out,
    )
    report.table(
        ["mix", "rewrite_many", "made+rewrite_many", "modify", "overwrite", "pure Python", "vs Python", "target"],
        rows,
        out,
    )
    print(
        f"The same batch split into {THREADS} equal shares, each rewritten by one rewrite_many call on its own "
        f"thread (all started together), beside one thread rewriting it all, their rounds taken in turns; best of "
        f"{max(options.rounds, THREAD_ROUNDS)} rounds each, and the speed-up of the median rounds, which a shared "
        f"machine lowers; {os.cpu_count()} cores.\n",
        file=out,
    )
    report.table(["mix", "1 thread", f"{THREADS} threads", "speed-up", "of the medians", "target"], thread_rows, out)
    return met
