"""What every module harness does first: silence the DeprecationWarning that
odd __int__ results give, and import the input decoder, the random objects and
the pure-Python models. When fuzzing, the models are imported under atheris's
coverage instrumentation; the replay runner (fuzz/replay.py) runs the same
harnesses without atheris."""

import contextlib
import gc
import os
import sys
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "tests")]
warnings.simplefilter("ignore")

try:
    import atheris
except ImportError:
    atheris = None

from fuzzed_data import FuzzedData  # noqa: E402,F401  (re-exported for the harnesses)

with atheris.instrument_imports(include=["random_objects", "pairing_model"]) if atheris else contextlib.nullcontext():
    import pairing_model  # noqa: F401  (re-exported for the harnesses)
    import random_objects

# The collection before each reference count (random_objects.refcounts) then
# scans only what inputs made, not the modules and models loaded so far.
gc.freeze()

# What the modules may raise for bad arguments; anything else (SystemError
# above all) is a fault. FuzzError comes from the odd objects themselves.
EXPECTED_ERRORS = (
    TypeError,
    ValueError,
    KeyError,
    OverflowError,
    AttributeError,
    MemoryError,
    random_objects.FuzzError,
)


def run(test_one_input):
    if atheris is None:
        sys.exit("fuzzing needs atheris (bash scripts/fuzz.sh installs it); fuzz/replay.py replays inputs without it")
    atheris.Setup(sys.argv, test_one_input)
    atheris.Fuzz()
