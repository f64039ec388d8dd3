"""find_key_by_string_wrapper with random nested objects: three-level
dictionaries of strings must give an entry that lists the target (or the
empty string when none does); anything else must be refused with an ordinary
exception and leak nothing."""

import harness_setup
from c_vernifier.cue_rewrite import find_key_by_string_wrapper
from harness_setup import EXPECTED_ERRORS, FuzzedData
from harness_setup import random_objects as ro

NAMES = ["honorifics", "forms", "alt", "san", "kun", "", "-san"]


def name(fdp):
    return fdp.PickValueInList(NAMES) if fdp.ConsumeBool() else ro.text(fdp)


def dictionary(fdp):
    return {
        name(fdp): {
            name(fdp): {
                name(fdp): [name(fdp) for _ in range(fdp.ConsumeIntInRange(0, 3))]
                for _ in range(fdp.ConsumeIntInRange(0, 2))
            }
            for _ in range(fdp.ConsumeIntInRange(0, 3))
        }
        for _ in range(fdp.ConsumeIntInRange(0, 2))
    }


def matching_entries(py_dictionary, target, search_array):
    entries = py_dictionary.get("honorifics", {})
    return {entry for entry, lists in entries.items() if target in lists.get(search_array, [])}


def well_formed(fdp):
    py_dictionary, target, search_array = dictionary(fdp), name(fdp), name(fdp)
    got = find_key_by_string_wrapper(py_dictionary, target, search_array)
    matches = matching_entries(py_dictionary, target, search_array)
    # Any matching entry may win; the entry named "" reads like no match.
    if not (got in matches or (got == "" and (not matches or "" in matches))):
        raise AssertionError(f"lookup gave {got!r}, matches are {matches!r}\n{py_dictionary!r}")


def spoil_somewhere(fdp, py_dictionary):
    level = py_dictionary
    for _ in range(fdp.ConsumeIntInRange(0, 2)):
        inner = [v for v in level.values() if type(v) is dict]
        if not inner:
            break
        level = fdp.PickValueInList(inner)
    ro.spoil(fdp, level)


def malformed(fdp):
    args = [dictionary(fdp), name(fdp), name(fdp)]
    if fdp.ConsumeBool():
        spoil_somewhere(fdp, args[0])
    else:
        args[fdp.ConsumeIntInRange(0, 2)] = ro.odd_value(fdp)
    before = ro.refcounts(args)
    try:
        result = find_key_by_string_wrapper(*args)
        if type(result) is not str:
            raise AssertionError(f"lookup returned {result!r}")
    except EXPECTED_ERRORS:
        pass
    if ro.refcounts(args) != before:
        raise AssertionError(f"lookup changed reference counts for {args!r}")


def test_one_input(data):
    fdp = FuzzedData(data)
    (well_formed if fdp.ConsumeBool() else malformed)(fdp)


if __name__ == "__main__":
    harness_setup.run(test_one_input)
