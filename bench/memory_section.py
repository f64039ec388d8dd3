"""Peak memory section: the maximum resident set of a child process that
rewrites one large episode, against a child that only imports the package.
Reads /proc, so this section runs on Linux only."""

import os
import subprocess
import sys

from bench import episodes, report

# VmHWM, not getrusage's ru_maxrss: the latter survives exec and so would
# report the benchmark's own resident set, which the child was forked from.
CHILD = """
import sys
from c_vernifier import cue_rewrite
if len(sys.argv) > 1:
    fn = cue_rewrite.overwrite_subs if sys.argv[1] == "overwrite" else cue_rewrite.cue_rewrite_py
    if not fn(sys.argv[2], sys.argv[3]):
        sys.exit("no result")
with open("/proc/self/status") as status:
    print(next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmHWM:")))
"""
KEYS, MIX = 20, "plain"


def _peak_rss(*args):
    """Maximum resident set, in bytes, of a fresh interpreter running CHILD."""
    done = subprocess.run([sys.executable, "-c", CHILD, *args], capture_output=True, text=True, check=False)
    if done.returncode != 0:
        raise report.Mismatch(f"memory child {' '.join(args) or 'import only'} failed: {done.stderr.strip()}")
    return int(done.stdout.split()[-1])


def run(cues, out):
    words = f"words-{KEYS}-{MIX}.json"
    with open(words, "wb") as stream:
        stream.write(episodes.words_file(KEYS, MIX))
    baseline = min(_peak_rss() for _ in range(3))
    rows, met = [], True
    for fmt, maker in (("srt", episodes.srt_episode), ("ass", episodes.ass_episode)):
        subfile = f"mem{cues}.{fmt}"
        with open(subfile, "wb") as stream:
            stream.write(maker(cues))
        size = os.path.getsize(subfile)
        for mode in ("overwrite", "modify"):
            peak = _peak_rss(mode, subfile, words)
            limit = baseline + 4 * size
            met &= peak <= limit
            rows.append(
                [
                    mode,
                    fmt,
                    report.count(cues),
                    report.size(size),
                    report.size(peak),
                    report.size(peak - baseline),
                    report.size(limit),
                    report.verdict(peak <= limit, "≤ limit"),
                ]
            )
    print(
        f"Peak memory: maximum resident set of a child process rewriting one episode ({KEYS} {MIX} keys); "
        f"baseline = a child that only imports the package: {report.size(baseline)}; "
        "limit = baseline + 4 × input size.\n",
        file=out,
    )
    report.table(["mode", "format", "cues", "input", "peak RSS", "above baseline", "limit", "target"], rows, out)
    return met
