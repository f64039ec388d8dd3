"""The file entry points print, on descriptors 1 and 2, what the module
printed before the in-memory engine core, and leave the same files behind
(recorded in tests/fixtures/entry_points/messages.json by
`python tests/entry_point_cases.py --messages DIR` against that module), on the
differential cases and on inputs they refuse."""

import json
import pathlib

import pytest

import entry_point_cases

RECORDED = json.loads((pathlib.Path(__file__).parent / "fixtures" / "entry_points" / "messages.json").read_text())
INPUTS = {**entry_point_cases.cases(), **entry_point_cases.REFUSED}


def test_every_input_has_recorded_messages():
    assert sorted(INPUTS) == sorted(RECORDED)


@pytest.mark.parametrize("name", sorted(INPUTS))
def test_entry_points_print_the_recorded_messages(tmp_path, name):
    words = tmp_path / "words.json"
    words.write_text(json.dumps(entry_point_cases.WORDS))
    work = tmp_path / "work"
    work.mkdir()
    assert entry_point_cases.run_with_streams(work, name, INPUTS[name], words) == RECORDED[name]
