"""Times the rewriting module on a large synthetic episode and prints the figures.

    python bench/bench_rewrite.py [--cues N] [--words K]
"""
import argparse
import json
import os
import pathlib
import tempfile
import time

from c_vernifier import cue_rewrite

HONORIFICS = ["san", "chan", "kun", "sama", "senpai", "sensei", "dono", "tan"]


def write_inputs(folder, cues, words):
    lines = []
    for k in range(cues):
        s = k * 3
        lines += [str(k + 1), f"{s // 3600:02}:{s // 60 % 60:02}:{s % 60:02},000 --> "
                  f"{s // 3600:02}:{s // 60 % 60:02}:{s % 60:02},900",
                  f"Tanaka-{HONORIFICS[k % 8]}, line {k} of the colour test.", "Second line here.", ""]
    (folder / "ep.srt").write_text("\n".join(lines), encoding="utf-8")
    events = [f"Dialogue: 0,0:00:{k % 60:02}.00,0:00:{k % 60:02}.90,Default,,0,0,0,,"
              f"Tanaka-{HONORIFICS[k % 8]}, line {k} of the colour test.\\NSecond line here." for k in range(cues)]
    (folder / "ep.ass").write_text(
        "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize\n"
        "Style: Default,Arial,20\n\n[Events]\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        + "\n".join(events) + "\n", encoding="utf-8")
    table = {f"-{h}\\b": "" for h in HONORIFICS}
    table.update({f"\\bword{k}\\b": f"term{k}" for k in range(max(0, words - len(table)))})
    (folder / "words.json").write_text(json.dumps(table), encoding="utf-8")


def timed(fn, *args):
    started = time.perf_counter()
    result = fn(*args)
    return time.perf_counter() - started, result


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cues", type=int, default=5_000)
    parser.add_argument("--words", type=int, default=40)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        folder = pathlib.Path(tmp)
        write_inputs(folder, args.cues, args.words)
        os.chdir(folder)
        for name in ("ep.srt", "ep.ass"):
            for fn in (cue_rewrite.overwrite_subs, cue_rewrite.cue_rewrite_py):
                seconds, result = timed(fn, name, "words.json")
                assert result, f"{fn.__name__}({name}) produced no result"
                print(f"{fn.__name__}({name}): {args.cues} cues x {args.words} expressions "
                      f"in {seconds * 1000:.0f} ms ({args.cues / seconds:,.0f} cues/s)")


if __name__ == "__main__":
    main()
