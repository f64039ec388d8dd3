"""Replays saved inputs through a module harness, without atheris and without
searching for new inputs:

    python fuzz/replay.py HARNESS PATH...

HARNESS is pairing, index or lookup; each PATH is an input file or a folder
of them (taken in name order). Every input goes once through the harness's
test_one_input, in one process as when fuzzing. The first failing input stops
the run with its traceback and name; exit status 1. Prints the number of
inputs replayed."""

import importlib
import pathlib
import sys
import traceback

HERE = pathlib.Path(__file__).resolve().parent
HARNESSES = ("pairing", "index", "lookup")


def input_files(paths):
    for path in map(pathlib.Path, paths):
        if path.is_dir():
            yield from sorted(p for p in path.iterdir() if p.is_file())
        else:
            yield path


def replay(harness, paths, out=sys.stdout, err=sys.stderr):
    """Returns the exit status."""
    if harness not in HARNESSES:
        print(f"unknown harness {harness!r}; one of {', '.join(HARNESSES)}", file=err)
        return 2
    # The same harness code as when fuzzing, imported plainly even where atheris is installed.
    sys.modules.setdefault("atheris", None)
    sys.path.insert(0, str(HERE))
    test_one_input = importlib.import_module(f"fuzz_{harness}").test_one_input
    count = 0
    for path in input_files(paths):
        try:
            test_one_input(path.read_bytes())
        except Exception:
            traceback.print_exc(file=err)
            print(f"{harness}: input {path} failed (above)", file=err)
            return 1
        count += 1
    if count == 0:
        print(f"{harness}: no inputs in {' '.join(map(str, paths))}", file=err)
        return 1
    print(f"{harness}: {count} inputs replayed", file=out)
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(replay(sys.argv[1], sys.argv[2:]))
