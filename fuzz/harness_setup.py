"""What every module harness does first: silence the DeprecationWarning that
odd __int__ results give, and import the random objects and the pure-Python
models under atheris's coverage instrumentation."""

import os
import sys
import warnings

import atheris

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "tests")]
warnings.simplefilter("ignore")

with atheris.instrument_imports(include=["random_objects", "pairing_model"]):
    import pairing_model  # noqa: F401  (re-exported for the harnesses)
    import random_objects  # noqa: F401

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
    atheris.Setup(sys.argv, test_one_input)
    atheris.Fuzz()
