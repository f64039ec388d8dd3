"""The file entry points give, byte for byte, the results recorded in
tests/fixtures/entry_points/expected.json from the module as it was before the
in-memory engine core (written by `python tests/entry_point_cases.py DIR`
against that module): result names, result files and raised errors, on
hand-made shapes and seeded generated SubRip and ASS files."""

import json
import pathlib

import pytest

import entry_point_cases

EXPECTED = json.loads((pathlib.Path(__file__).parent / "fixtures" / "entry_points" / "expected.json").read_text())
CASES = entry_point_cases.cases()


def test_every_case_has_a_recorded_result():
    assert sorted(CASES) == sorted(EXPECTED)


@pytest.mark.parametrize("name", sorted(CASES))
def test_entry_points_give_the_recorded_results(tmp_path, capfd, name):
    words = tmp_path / "words.json"
    words.write_text(json.dumps(entry_point_cases.WORDS))
    work = tmp_path / "work"
    work.mkdir()
    assert entry_point_cases.run_entry_points(work, name, CASES[name], words) == EXPECTED[name]
