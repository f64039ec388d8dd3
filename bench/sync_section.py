"""Sync section: cue_sync.sync_map against ffsubsync (reference-subtitle mode)
on generated films moved off their time line (bench.sync_tracks), and the
share of lines that pair by overlap with and without the map."""

import os
import statistics
import sys
import tempfile
import time

from bench import report, sync_tracks
from c_vernifier import cue_sync

TARGET_100 = 0.95  # same and re-segmented references, within 100 ms
TARGET_500 = 0.90  # other-language references, within 500 ms
TARGET_SPEED = 20.0


def _srt_time(ms):
    ms = max(0, round(ms))
    return f"{ms // 3_600_000:02d}:{ms // 60_000 % 60:02d}:{ms // 1000 % 60:02d},{ms % 1000:03d}"


def write_srt(path, cues):
    with open(path, "w", encoding="utf-8") as f:
        for k, (start, end) in enumerate(cues, 1):
            f.write(f"{k}\n{_srt_time(start)} --> {_srt_time(end)}\nline {k}\n\n")


def read_srt_starts(path):
    starts = []
    with open(path, encoding="utf-8-sig") as f:
        for line in f:
            if " --> " in line:
                h, m, rest = line.split(" --> ")[0].strip().split(":")
                s, ms = rest.replace(".", ",").split(",")
                starts.append(((int(h) * 60 + int(m)) * 60 + int(s)) * 1000 + int(ms))
    return starts


def ffsubsync_runner():
    """A function (reference path, target path, output path) -> None that runs
    ffsubsync in this process, or the reason it cannot."""
    try:
        from ffsubsync.ffsubsync import make_parser, run
    except ImportError as error:
        return None, f"ffsubsync is not installed ({error}); pip install -e '.[bench]'"

    def sync(reference, target, output):
        args = make_parser().parse_args([reference, "-i", target, "-o", output])
        devnull = os.open(os.devnull, os.O_WRONLY)
        saved = os.dup(2)
        os.dup2(devnull, 2)  # its progress bars and log lines
        try:
            run(args)
        finally:
            os.dup2(saved, 2)
            os.close(saved)
            os.close(devnull)

    return sync, None


def paired_share(reference, target):
    groups = cue_sync.overlap_groups(reference, target)
    return sum(len(b) for _, b in groups) / len(target)


def run_case(case, ffsubsync, work):
    started = time.perf_counter()
    segments, score = cue_sync.sync_map(case.reference, case.target)
    ours_time = time.perf_counter() - started
    mapped = [(sync_tracks.apply_map(segments, s), sync_tracks.apply_map(segments, e)) for s, e in case.target]
    row = {
        "ours": sync_tracks.errors(case, [s for s, _ in mapped]),
        "ours_time": ours_time,
        "score": score,
        "paired_before": paired_share(case.reference, case.target),
        "paired_after": paired_share(case.reference, [(round(s), round(max(s, e))) for s, e in mapped]),
    }
    if ffsubsync is not None:
        reference, target, output = (os.path.join(work, n) for n in ("reference.srt", "target.srt", "out.srt"))
        write_srt(reference, case.reference)
        write_srt(target, case.target)
        started = time.perf_counter()
        ffsubsync(reference, target, output)
        row["peer_time"] = time.perf_counter() - started
        starts = read_srt_starts(output)
        row["peer"] = sync_tracks.errors(case, starts) if len(starts) == len(case.target) else None
    return row


def _within(errors, limit):
    return sum(e <= limit for e in errors) / len(errors)


def _share(value):
    return f"{100 * value:.1f} %"


def _accuracy(errors):
    if not errors:
        return ["–", "–", "–"]
    return [_share(_within(errors, 100)), _share(_within(errors, 500)), f"{statistics.median(errors):.0f} ms"]


def run(per_class, options, out, with_ffsubsync=True, size=None):
    cases = sync_tracks.cases(per_class, size=size)
    ffsubsync, why_not = ffsubsync_runner() if with_ffsubsync else (None, "left out of this run")
    results = {}
    with tempfile.TemporaryDirectory(prefix="cv-sync-") as work:
        for n, case in enumerate(cases, 1):
            results.setdefault((case.kind, case.reference_kind), []).append(run_case(case, ffsubsync, work))
            print(f"  sync {n}/{len(cases)}: done", file=sys.stderr, flush=True)
    rows, met = [], True
    ours_times, peer_times = [], []
    for (kind, reference_kind), found in results.items():
        ours = [e for r in found for e in r["ours"]]
        peer = [e for r in found if r.get("peer") for e in r["peer"]]
        ours_time = statistics.mean(r["ours_time"] for r in found)
        ours_times += [r["ours_time"] for r in found]
        peer_time = statistics.mean(r["peer_time"] for r in found) if ffsubsync else None
        peer_times += [r["peer_time"] for r in found] if ffsubsync else []
        if reference_kind == "other-language":
            ok = _within(ours, 500) >= TARGET_500
            target = f"≥ {TARGET_500:.0%} ≤ 500 ms"
        else:
            ok = _within(ours, 100) >= TARGET_100
            target = f"≥ {TARGET_100:.0%} ≤ 100 ms"
        met &= ok
        rows.append(
            [kind, reference_kind, len(found), report.count(len(ours)), *_accuracy(ours), report.seconds(ours_time)]
            + (_accuracy(peer) + [report.seconds(peer_time)] if ffsubsync else [])
            + [
                _share(statistics.mean(r["paired_before"] for r in found)),
                _share(statistics.mean(r["paired_after"] for r in found)),
                f"{min(r['score'] for r in found):.2f}",
                report.verdict(ok, target),
            ]
        )
    headers = ["distortion", "reference", "files", "lines", "≤ 100 ms", "≤ 500 ms", "median", "time/file"]
    if ffsubsync:
        headers += ["ffsubsync ≤ 100 ms", "≤ 500 ms", "median", "time/file"]
    headers += ["paired, no sync", "paired after sync", "lowest score", "target"]
    print(
        f"Sync: {len(cases)} generated films ({per_class} per class), each moved off its time line and roughened "
        "(10 % dropped, 5 % split, 5 % merged, ±150 ms jitter), synchronised to the film itself, a re-segmented "
        "copy or another team's timing. Error: where a line lands against where its time truly maps "
        "(lines in inserted stretches have no true time). Paired: share of target lines in an overlap group.",
        file=out,
    )
    if not ffsubsync:
        print(f"ffsubsync: not run: {why_not}.", file=out)
    print(file=out)
    report.table(headers, rows, out)
    if ffsubsync and not options.check_only:
        speed = statistics.mean(peer_times) / statistics.mean(ours_times)
        ok = speed >= TARGET_SPEED
        met &= ok
        print(
            f"Time per file: {report.seconds(statistics.mean(ours_times))} against ffsubsync's "
            f"{report.seconds(statistics.mean(peer_times))}: {speed:.0f}× ({report.verdict(ok, f'≥ {TARGET_SPEED:.0f}×')}).\n",
            file=out,
        )
    refusal_check(per_class, out)
    return met


def refusal_check(per_class, out):
    """Scores of unrelated films, beside DEFAULT_MIN_SCORE."""
    import random

    rng = random.Random(2790)
    scores = []
    for _ in range(max(3, per_class * 3)):
        reference = sync_tracks.film(rng)
        target = sync_tracks.roughen(rng, sync_tracks.film(rng))
        scores.append(cue_sync.sync_map(reference, target)[1])
    print(
        f"Unrelated films ({len(scores)} pairs): scores {min(scores):.2f} to {max(scores):.2f}, all below "
        f"DEFAULT_MIN_SCORE {cue_sync.DEFAULT_MIN_SCORE:.2f}: {'yes' if max(scores) < cue_sync.DEFAULT_MIN_SCORE else 'NO'}.\n",
        file=out,
    )
