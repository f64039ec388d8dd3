"""Timing rules shared by every section.

Each timed call starts after a full collection and runs with the cyclic
collector off, for the package and its peers alike, so that a collection
triggered by one contestant's garbage is never billed to the next. The
contestants of one workload run in turns, round after round, and each keeps
its best time: the first round (whose results are also checked) always runs;
more rounds follow while the workload's time budget lasts.
"""

import gc
import time


def timed(fn, *args):
    """(seconds, result) of one call, with the collector off during it."""
    gc.collect()
    gc.disable()
    try:
        started = time.perf_counter()
        result = fn(*args)
        return time.perf_counter() - started, result
    finally:
        gc.enable()


def best_times(contestants, check, budget, max_rounds):
    """Runs `contestants` ({name: callable}) in rounds and returns {name: best seconds}.

    `check` receives the first round's {name: result} and raises on a mismatch
    before any further round is timed.
    """
    best, results = {}, {}
    spent = 0.0
    for name, fn in contestants.items():
        best[name], results[name] = timed(fn)
        spent += best[name]
    check(results)
    results.clear()
    rounds = 1
    while rounds < max_rounds and spent * (rounds + 1) / rounds <= budget:
        for name, fn in contestants.items():
            seconds, _ = timed(fn)
            best[name] = min(best[name], seconds)
            spent += seconds
        rounds += 1
    return best
