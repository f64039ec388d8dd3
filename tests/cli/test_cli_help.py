"""Every help text names the formats its command reads and writes; pair's
states the pairing rule; a failure names its file once."""

import pytest

from conftest import WORDS, vernify


@pytest.mark.parametrize(
    "command,writes",
    [
        ([], []),
        (["overwrite"], ["each in its own format"]),
        (["modify"], ["as JSON"]),
        (["pair"], ["JSON output", "CSV output", "FILE.svg", "FILE.html"]),
        (["merge"], ["the result is a SubRip, ASS\nor WebVTT file"]),
    ],
)
def test_help_names_the_formats_read_and_written(tmp_path, command, writes):
    proc = vernify(*command, "--help", cwd=tmp_path)
    assert proc.returncode == 0
    for name in ("SubRip", "ASS", "WebVTT", *writes):
        assert name in proc.stdout, name


def test_pair_help_states_the_rule(tmp_path):
    text = " ".join(vernify("pair", "--help", cwd=tmp_path).stdout.split())
    assert "overlap them" not in text
    assert (
        "described: a cue of A and a cue of B pair when one lies within the other (the one that starts first ends "
        "at or after the other's end; cues that start together always do), or when their starts, or their ends, "
        "are at most the margin apart."
    ) in text
    assert (
        "overlap (default): a cue of A and a cue of B pair when they overlap by at least 33% of the shorter one" in text
    )


@pytest.mark.parametrize("name", ["acid.vtt", "acid.srt"])
def test_a_failure_names_its_file_once(tmp_path, name):
    (tmp_path / "vtt").mkdir()
    content = b"WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nfine\n\n\xff\xfe broken\n"
    (tmp_path / "vtt" / name).write_bytes(content)
    proc = vernify("overwrite", WORDS, f"vtt/{name}", cwd=tmp_path)
    assert proc.returncode == 1
    assert proc.stderr.startswith(f"failed: vtt/{name}: ")
    assert proc.stderr.count(f"vtt/{name}") == 1, proc.stderr
