"""The described entry points print, on descriptors 1 and 2, what the module
printed before the in-memory engine core, and leave the same files behind
(recorded in tests/fixtures/described/messages.json by
`python tests/described_cases.py --messages DIR` against that module), on the
differential cases and on inputs they refuse."""

import json
import pathlib

import pytest

import described_cases

RECORDED = json.loads((pathlib.Path(__file__).parent / "fixtures" / "described" / "messages.json").read_text())
INPUTS = {**described_cases.cases(), **described_cases.REFUSED}


def test_every_input_has_recorded_messages():
    assert sorted(INPUTS) == sorted(RECORDED)


@pytest.mark.parametrize("name", sorted(INPUTS))
def test_entry_points_print_the_recorded_messages(tmp_path, name):
    words = tmp_path / "words.json"
    words.write_text(json.dumps(described_cases.WORDS))
    work = tmp_path / "work"
    work.mkdir()
    assert described_cases.run_with_streams(work, name, INPUTS[name], words) == RECORDED[name]
