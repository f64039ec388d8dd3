"""PAIR_MARGIN: read once when c_vernifier.cue_align loads. Each case runs
in a fresh interpreter, since the margin cannot change within a process."""

import pytest

from conftest import TESTS, run_python

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1

# Zero-length records at every point from -2000 to 2000 all pass the overlap
# test, so the earliest one a query starting at 0 returns lies at -margin.
MARGIN_PROBE = """
    from c_vernifier.cue_align import PyIntervalSearch
    points = [{"start": p, "end": p, "text": "", "original": "", "nl": 0} for p in range(-2000, 2001)]
    found = PyIntervalSearch(points).find_overlapping_intervals(0, 100000)
    print(-found[0]["start"] if found else None)
"""


def margin_in_child(env):
    proc = run_python(MARGIN_PROBE, env=env)
    assert proc.returncode == 0, proc.stderr
    return int(proc.stdout)


@pytest.mark.parametrize(
    "value,margin",
    [
        (None, 1000),
        ("250ms", 250),
        ("  42", 42),
        ("\t\n 13", 13),
        ("+7", 7),
        ("-5", -5),
        ("-0", 0),
        ("0", 0),
        ("007", 7),
        ("0x10", 0),
        ("1e3", 1),
        ("12 34", 12),
    ],
)
def test_margin_values(value, margin):
    assert margin_in_child({} if value is None else {"PAIR_MARGIN": value}) == margin


def test_margin_is_fixed_at_load():
    code = (
        MARGIN_PROBE
        + """
    import os, sys
    os.environ["PAIR_MARGIN"] = "500"
    del sys.modules["c_vernifier.cue_align"]
    from c_vernifier.cue_align import PyIntervalSearch
    print(-PyIntervalSearch(points).find_overlapping_intervals(0, 100000)[0]["start"])
    """
    )
    proc = run_python(code, env={"PAIR_MARGIN": "10"})
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.split() == ["10", "10"]


# Margins at the limits of the range; differences and widened spans computed
# in 32 bits would wrap here.
LIMIT_PROBE = """
    from c_vernifier.cue_align import PyIntervalSearch, find_intersections
    def cue(start, end):
        return {"start": start, "end": end, "text": "", "original": "", "nl": 0}
    def pairs(a, b):
        return len(find_intersections([cue(*a)], [cue(*b)]))
    index = PyIntervalSearch([cue(-2**31, -2**31), cue(0, 0), cue(2**31 - 1, 2**31 - 1)])
    print(pairs((-2**31, -2**31), (-1, -1)), pairs((-2**31, -2**31), (2**31 - 1, 2**31 - 1)),
          pairs((0, 10), (1, 11)), pairs((0, 10), (0, 20)),
          [r["start"] for r in index.find_overlapping_intervals(0, 0)])
"""


@pytest.mark.parametrize(
    "value,expected",
    [
        (str(INT32_MAX), f"1 0 1 1 [0, {INT32_MAX}]"),
        (str(INT32_MIN), "0 0 0 1 []"),
    ],
)
def test_margin_at_32_bit_limits(value, expected):
    proc = run_python(LIMIT_PROBE, env={"PAIR_MARGIN": value})
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == expected


IMPORT_ATTEMPTS = """
    import sys
    for attempt in range(2):
        try:
            from c_vernifier import cue_align
        except ValueError as e:
            print(type(e).__name__, repr(str(e)))
        else:
            print("imported")
        print("c_vernifier.cue_align" in sys.modules)
    from c_vernifier import cue_rewrite
    print("cue_rewrite imported")
"""


@pytest.mark.parametrize(
    "value,shown",
    [
        ("", "''"),
        ("abc", "'abc'"),
        ("   ", "'   '"),
        ("+", "'+'"),
        ("-", "'-'"),
        ("--5", "'--5'"),
        ("+-5", "'+-5'"),
        ("x12", "'x12'"),
        ("99999999999", "'99999999999'"),
        ("2147483648", "'2147483648'"),
        ("-2147483649", "'-2147483649'"),
        ("99999999999999999999999", "'99999999999999999999999'"),
        ("é", r"'\\xc3\\xa9'"),
    ],
)
def test_unusable_margin_fails_the_import(value, shown):
    proc = run_python(IMPORT_ATTEMPTS, env={"PAIR_MARGIN": value})
    # The failure is an ordinary exception: the process goes on.
    assert proc.returncode == 0, proc.stderr
    lines = proc.stdout.splitlines()
    assert len(lines) == 5, proc.stdout
    kind, message = lines[0].split(" ", 1)
    assert kind == "ValueError"
    assert "PAIR_MARGIN" in message and shown in message
    # Every attempt fails alike and leaves no module behind.
    assert lines[1:] == ["False", lines[0], "False", "cue_rewrite imported"]


# With the margin of the child, the pair from 0-1000 and 1000-2000 (starts
# exactly 1000 apart) and the index around the point 0.
MARGIN_EFFECTS = """
    from c_vernifier.cue_align import PyIntervalSearch, find_intersections
    def cue(start, end):
        return {"start": start, "end": end, "text": "", "original": "", "nl": 0}
    def pairs(a, b):
        return len(find_intersections([cue(*a)], [cue(*b)]))
    index = PyIntervalSearch([cue(p, p) for p in (-1000, -999, 0, 999, 1000)])
    print(pairs((0, 1000), (1000, 2000)), pairs((0, 5000), (100, 200)), pairs((0, 1000), (1, 1001)),
          [r["start"] for r in index.find_overlapping_intervals(0, 0)])
"""


@pytest.mark.parametrize(
    "value,expected",
    [
        ("1000", "1 1 1 [-1000, -999, 0, 999, 1000]"),
        ("999", "0 1 1 [-999, 0, 999]"),
        ("0", "0 1 0 [0]"),
        # A negative margin leaves only containment, and widens no query.
        ("-5", "0 1 0 []"),
    ],
)
def test_margin_changes_results(value, expected):
    proc = run_python(MARGIN_EFFECTS, env={"PAIR_MARGIN": value})
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == expected


MODEL_COMPARISON = f"""
    import os, random, sys
    sys.path.insert(0, {str(TESTS)!r})
    import pairing_model
    from c_vernifier.cue_align import PyIntervalSearch, find_intersections

    margin = int(os.environ["PAIR_MARGIN"])
    rng = random.Random(margin)

    def time():
        return 50 * rng.randrange(0, 120) + rng.choice((-1, 0, 0, 1))

    def track(prefix):
        spans = sorted((s, s + 50 * rng.randrange(-2, 60)) for s in (time() for _ in range(rng.randrange(7))))
        return [dict(start=s, end=e, text=f"{{prefix}}{{k}}", original="", nl=k) for k, (s, e) in enumerate(spans)]

    for case in range(300):
        set_a, set_b = track("a"), track("b")
        if find_intersections(set_a, set_b) != pairing_model.find_intersections(set_a, set_b, margin):
            sys.exit(f"search differs: {{set_a}} {{set_b}}")
        start_q, end_q = time(), time()
        if (PyIntervalSearch(set_a).find_overlapping_intervals(start_q, end_q)
                != pairing_model.find_overlapping(set_a, start_q, end_q, margin)):
            sys.exit(f"index differs: {{set_a}} {{start_q}} {{end_q}}")
    print("same")
"""


@pytest.mark.parametrize("margin", [-5, 0, 37, 250, 999, 3000])
def test_results_follow_model_for_margin(margin):
    proc = run_python(MODEL_COMPARISON, env={"PAIR_MARGIN": str(margin)})
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "same"
