"""Tool section: the vernify command over folders, beside the engine alone.

A library folder (150 SubRip and 150 ASS episodes of 400 cues, 200 bounded
words) is rewritten by ``vernify overwrite --jobs 1`` and by a Python loop
calling ``overwrite_subs`` per file; a season folder (12 episodes) by
``vernify overwrite`` with the default --jobs and with --jobs 1. Both
commands run as a user runs them, a new process each time, results written
with --out into a folder emptied first (within the time). Checks first that every result of the command holds
the engine's cue texts. Targets: the command within 1.5x of the loop; on the
season, the default --jobs within 1.15x of --jobs 1.
"""

import os
import shutil
import subprocess
import sys

from bench import episodes, report
from bench.timing import best_times
from c_vernifier import Rewriter, cue_rewrite

LIBRARY, SEASON, CUES, KEYS = 300, 12, 400, 200
LOOP_RATIO = 1.5
JOBS_RATIO = 1.15


def _folder(name, files, cues):
    shutil.rmtree(name, ignore_errors=True)
    os.makedirs(name)
    episode = {"srt": episodes.srt_episode(cues), "ass": episodes.ass_episode(cues)}
    for index in range(files):
        kind = "srt" if index % 2 == 0 else "ass"
        with open(os.path.join(name, f"ep{index:03}.{kind}"), "wb") as stream:
            stream.write(episode[kind])
    return sorted(os.path.join(name, entry) for entry in os.listdir(name))


def _vernify(folder, out, *flags):
    """The command as a user runs it, into an empty folder (removed first, within the time)."""
    shutil.rmtree(out, ignore_errors=True)
    command = [sys.executable, "-m", "c_vernifier", "overwrite", "words.json", folder, "--out", out, "-q"]
    subprocess.run([*command, *flags], check=True, stdout=subprocess.DEVNULL)


def _engine_loop(paths):
    """The engine on each file, from the files' folder: it names results after the path given."""
    words = os.path.abspath("words.json")
    here = os.getcwd()
    os.chdir(os.path.dirname(paths[0]))
    try:
        for path in paths:
            result = cue_rewrite.overwrite_subs(os.path.basename(path), words)
            if not result:
                raise report.Mismatch(f"tool: the engine wrote no result for {path}")
            os.unlink(result)
    finally:
        os.chdir(here)


def _check(paths, out):
    rewriter = Rewriter("words.json")

    def check(results):
        for path in paths:
            kind = path.rsplit(".", 1)[1]
            with open(path, "rb") as stream:
                expected = rewriter.rewrite_subtitle(stream.read(), kind).data
            with open(os.path.join(out, os.path.basename(path)), "rb") as stream:
                if stream.read() != expected:
                    raise report.Mismatch(f"tool: the result of {path} is not the engine's")

    return check


def run(options, out, library=LIBRARY, season=SEASON, cues=CUES):
    with open("words.json", "wb") as stream:
        stream.write(episodes.words_file(KEYS, "boundary"))
    paths = _folder("library", library, cues)
    times = best_times(
        {
            "engine loop": lambda: _engine_loop(paths),
            "vernify --jobs 1": lambda: _vernify("library", "library-out", "--jobs", "1"),
        },
        _check(paths, "library-out"),
        options.budget * 4,
        options.rounds,
    )
    season_paths = _folder("season", season, cues)
    season_times = best_times(
        {
            "vernify": lambda: _vernify("season", "season-out"),
            "vernify --jobs 1": lambda: _vernify("season", "season-out", "--jobs", "1"),
        },
        _check(season_paths, "season-out"),
        options.budget * 2,
        options.rounds,
    )
    if options.check_only:
        return True
    loop = times["vernify --jobs 1"] / times["engine loop"]
    jobs = season_times["vernify"] / season_times["vernify --jobs 1"]
    loop_met, jobs_met = loop <= LOOP_RATIO, jobs <= JOBS_RATIO
    rows = [
        [
            f"library ({library} files)",
            "vernify --jobs 1",
            report.seconds(times["vernify --jobs 1"]),
            "engine loop",
            report.seconds(times["engine loop"]),
            f"{loop:.2f}x",
            report.verdict(loop_met, f"<= {LOOP_RATIO}x"),
        ],
        [
            f"season ({season} files)",
            "vernify (default --jobs)",
            report.seconds(season_times["vernify"]),
            "vernify --jobs 1",
            report.seconds(season_times["vernify --jobs 1"]),
            f"{jobs:.2f}x",
            report.verdict(jobs_met, f"<= {JOBS_RATIO}x"),
        ],
    ]
    report.table(["folder", "command", "time", "beside", "time", "ratio", "target"], rows, out)
    return loop_met and jobs_met
