"""Key-load section: how long making a Rewriter from a words file takes (read,
check, every key compiled), for plain words and for regular expressions. The
tool does this once per run before any file is touched."""

import json
import sys

from bench import report
from bench.timing import best_times
from c_vernifier import Rewriter

KINDS = {
    # one word per key, as most words files hold
    "plain": lambda k: (f"word{k}", f"mot{k}"),
    # a bounded word with an optional ending and a group used in the replacement
    "regex": lambda k: (f"\\bw(or)d{k}(s|es)?\\b", f"m$1t{k}$2"),
}


def words_file(kind, keys):
    path = f"keyload-{kind}-{keys}.json"
    with open(path, "w", encoding="utf-8") as stream:
        json.dump(dict(KINDS[kind](k) for k in range(keys)), stream)
    return path


def run(keys, options, out):
    rows = []
    for kind in KINDS:
        path = words_file(kind, keys)

        def check(results, kind=kind):
            if len(results["load"]) != keys:
                raise report.Mismatch(f"keyload {kind}: {len(results['load'])} keys loaded of {keys}")

        times = best_times({"load": lambda p=path: Rewriter(p)}, check, options.budget, options.rounds)
        if not options.check_only:
            seconds = times["load"]
            engines = ", ".join(f"{n} {name}" for name, n in Rewriter(path).engines.items() if n)
            rows.append([kind, f"{keys:,}", report.seconds(seconds), report.micro(seconds / keys), engines])
        print(f"  keyload {kind} x {keys}: done", file=sys.stderr, flush=True)
    print(f"Key load: Rewriter(path) on a words file of {keys:,} keys, best round.\n", file=out)
    if rows:
        report.table(["keys", "count", "load", "per key", "matchers"], rows, out)
    return True
