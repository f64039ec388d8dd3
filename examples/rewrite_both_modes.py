"""Rewrites the example episode and script in both modes and prints the results.

Run from a scratch directory holding copies of the example files: results are
named "[Vernified] <input>" in the working directory.
"""

import pathlib
import sys

from c_vernifier import cue_rewrite


def show(title: str, path: str) -> None:
    print(f"--- {title}: {path!r}")
    if path:
        sys.stdout.write(pathlib.Path(path).read_text(encoding="utf-8"))
        print()


def main() -> None:
    for subtitle in ("ep01.srt", "ep01.ass"):
        show(f"overwrite_subs({subtitle!r}, 'words.json')", cue_rewrite.overwrite_subs(subtitle, "words.json"))
        sys.stdout.flush()  # the engine prints diagnostics on the process's own streams
        show(f"cue_rewrite_py({subtitle!r}, 'words.json')", cue_rewrite.cue_rewrite_py(subtitle, "words.json"))


if __name__ == "__main__":
    main()
