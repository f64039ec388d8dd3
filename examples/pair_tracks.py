"""Pairs the example episode with the example script and prints each group.

Run from a folder holding ep01.srt and ep01.ass.
"""

from c_vernifier import cue_align
from c_vernifier.shapes import CueResult
from c_vernifier.tracks import read_track


def describe(cue: CueResult) -> str:
    return f"{cue['start']:>6}-{cue['end']:<6} {cue['text']}"


def main() -> None:
    episode = read_track("ep01.srt")
    script = read_track("ep01.ass")
    for number, group in enumerate(cue_align.find_intersections(episode, script), 1):
        print(f"group {number}: {group['start']}-{group['end']}")
        for cue in group["original"]:
            print("  A", describe(cue))
        for cue in group["reference"]:
            print("  B", describe(cue))

    index = cue_align.PyIntervalSearch(script)
    overlapping = index.find_overlapping_intervals(9000, 12500)
    print("script cues near 9.0 s to 12.5 s:", [cue["text"] for cue in overlapping])


if __name__ == "__main__":
    main()
