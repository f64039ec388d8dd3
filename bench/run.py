"""Times c_vernifier side by side with its peers on the same generated inputs.

Every workload is generated from fixed seeds. Before any figure is printed,
each peer's result is checked against the package's; a mismatch stops the run
with a message naming the workload. Runs in a temporary directory, since the
package and the peers write their result files into the working directory.
"""

import argparse
import os
import platform
import sys
import tempfile
import time

from bench import (
    align_section,
    bigwords_section,
    encoding_section,
    keyload_section,
    memory_section,
    plot_section,
    report,
    rewrite_section,
    rewriter_section,
    subtitle_section,
    sync_section,
    tool_section,
)

SECTIONS = (
    "rewrite",
    "rewriter",
    "bigwords",
    "subtitle",
    "tool",
    "keyload",
    "encodings",
    "pairing",
    "index",
    "plot",
    "sync",
    "memory",
)
FULL = {
    "cues": (400, 2_000, 20_000),
    "keys": (20, 200, 1_000),
    "pairing": (1_000, 10_000, 100_000),
    "index": (100_000, 100_000),
    "memory": 20_000,
    "rewriter": (20_000, 200),
    "plot": 1_500,
    "sync": 6,
    "keyload": 100_000,
    "bigwords": bigwords_section.SIZES,
}
QUICK = {
    "cues": (400, 2_000),
    "keys": (20, 200),
    "pairing": (1_000, 10_000),
    "index": (10_000, 10_000),
    "memory": 2_000,
    "rewriter": (2_000, 200),
    "plot": 1_500,
    "sync": 2,
    "keyload": 10_000,
    "bigwords": bigwords_section.QUICK_SIZES,
}


def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="python -m bench", description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument("--quick", action="store_true", help="small sizes only (about a minute)")
    parser.add_argument(
        "--check-only",
        action="store_true",
        help="run every workload once and check the peers' results; print no timings",
    )
    parser.add_argument(
        "--sections",
        default=",".join(SECTIONS),
        help=f"comma-separated sections to run, from {', '.join(SECTIONS)} (default: all)",
    )
    parser.add_argument("--cues", help="comma-separated episode sizes for the rewrite section")
    parser.add_argument("--keys", help="comma-separated words-file sizes for the rewrite section")
    parser.add_argument(
        "--mixes",
        default=",".join(rewrite_section.episodes.MIXES),
        help="comma-separated words mixes: plain, boundary, regex (default: all)",
    )
    parser.add_argument(
        "--kinds",
        default=",".join(f"{m}-{f}" for m, f in rewrite_section.KINDS),
        help="comma-separated mode-format pairs, e.g. overwrite-srt,modify-ass (default: all four)",
    )
    parser.add_argument(
        "--budget",
        type=float,
        default=1.5,
        help="seconds per workload for repeated rounds; the best round counts (default 1.5)",
    )
    parser.add_argument("--rounds", type=int, default=5, help="at most this many rounds per workload (default 5)")
    options = parser.parse_args(argv)
    options.sections = _choices(parser, "--sections", options.sections, SECTIONS)
    options.mixes = _choices(parser, "--mixes", options.mixes, rewrite_section.episodes.MIXES)
    kinds = [f"{m}-{f}" for m, f in rewrite_section.KINDS]
    options.kinds = [tuple(k.split("-")) for k in _choices(parser, "--kinds", options.kinds, kinds)]
    sizes = QUICK if options.quick else FULL
    options.cues = _sizes(parser, "--cues", options.cues) or sizes["cues"]
    options.keys = _sizes(parser, "--keys", options.keys) or sizes["keys"]
    options.sizes = sizes
    if options.check_only:
        options.rounds = 1
    return options


def _choices(parser, flag, text, allowed):
    chosen = [item.strip() for item in text.split(",") if item.strip()]
    unknown = [item for item in chosen if item not in allowed]
    if unknown or not chosen:
        parser.error(f"{flag}: choose from {', '.join(allowed)}")
    return chosen


def _sizes(parser, flag, text):
    if text is None:
        return None
    try:
        sizes = tuple(int(item) for item in text.split(","))
    except ValueError:
        parser.error(f"{flag}: comma-separated whole numbers expected")
    if not sizes or min(sizes) <= 0:
        parser.error(f"{flag}: sizes must be positive")
    return sizes


def header(options, out):
    print(f"# c_vernifier benchmark{' (quick)' if options.quick else ''}", file=out)
    print(
        f"Python {platform.python_version()} on {platform.machine()} Linux, {os.cpu_count()} cores; "
        f"{time.strftime('%Y-%m-%d')}; best of up to {options.rounds} rounds within {options.budget:g} s "
        "per workload, collector off while timing.\n",
        file=out,
    )


def main(argv=None):
    options = parse_args(sys.argv[1:] if argv is None else argv)
    if "PAIR_MARGIN" in os.environ:
        print("error: unset PAIR_MARGIN: the pairing peers use the default margin of 1000", file=sys.stderr)
        return 2
    out = _report_stream()
    header(options, out)
    verdicts = {}
    started = time.perf_counter()
    with tempfile.TemporaryDirectory(prefix="cv-bench-") as work:
        here = os.getcwd()
        os.chdir(work)
        try:
            verdicts = run_sections(options, out)
        except report.Mismatch as error:
            print(f"error: result mismatch, run stopped: {error}", file=sys.stderr)
            return 1
        finally:
            os.chdir(here)
    missed = [name for name, met in verdicts.items() if not met]
    if options.check_only:
        print("All results checked: the peers agree with the package.", file=out)
    else:
        print(f"Targets: {'all met' if not missed else 'not met in ' + ', '.join(missed)}.", file=out)
    print(f"Total time {time.perf_counter() - started:.0f} s.", file=out)
    return 0


def _report_stream():
    """The report goes to a copy of standard output; the descriptor itself is
    sent to /dev/null, since the ASS overwrite mode prints a line per file."""
    sys.stdout.flush()
    out = os.fdopen(os.dup(1), "w", encoding="utf-8", buffering=1)
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, 1)
    os.close(devnull)
    return out


def run_sections(options, out):
    verdicts = {}
    if "rewrite" in options.sections:
        full_grid = {("overwrite", "srt")}
        workloads = rewrite_section.plan(options.cues, options.keys, options.mixes, options.kinds, full_grid)
        print("## Rewrite\n", file=out)
        verdicts["rewrite"] = rewrite_section.run(workloads, options, out)
    if "rewriter" in options.sections:
        print("## Rewriter\n", file=out)
        cues, keys = options.sizes["rewriter"]
        verdicts["rewriter"] = rewriter_section.run(cues, keys, options.mixes, options, out)
    if "bigwords" in options.sections:
        print("## Big word lists\n", file=out)
        verdicts["bigwords"] = bigwords_section.run(options, out, options.sizes["bigwords"])
    if "subtitle" in options.sections:
        print("## Subtitles in memory\n", file=out)
        cues, keys = options.sizes["rewriter"]
        verdicts["subtitle"] = subtitle_section.run(cues, keys, options.mixes, options, out)
    if "tool" in options.sections:
        print("## Tool\n", file=out)
        verdicts["tool"] = tool_section.run(options, out)
    if "encodings" in options.sections:
        print("## Encodings guessed\n", file=out)
        verdicts["encodings"] = encoding_section.run(options, out)
    if "keyload" in options.sections:
        print("## Key load\n", file=out)
        verdicts["keyload"] = keyload_section.run(options.sizes["keyload"], options, out)
    if "pairing" in options.sections:
        print("## Pairing\n", file=out)
        verdicts["pairing"] = align_section.run_pairing(options.sizes["pairing"], options, out)
    if "index" in options.sections:
        print("## Index\n", file=out)
        verdicts["index"] = align_section.run_index(*options.sizes["index"], options, out)
    if "plot" in options.sections:
        print("## Plot\n", file=out)
        verdicts["plot"] = plot_section.run(options.sizes["plot"], options, out)
    if "sync" in options.sections:
        print("## Sync\n", file=out)
        verdicts["sync"] = sync_section.run(options.sizes["sync"], options, out)
    if "memory" in options.sections and not options.check_only:
        print("## Peak memory\n", file=out)
        verdicts["memory"] = memory_section.run(options.sizes["memory"], out)
    return verdicts
