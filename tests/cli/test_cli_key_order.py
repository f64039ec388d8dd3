"""Keys apply in the order the words file gives them, and a key that an earlier
key left nothing to change is named: in a dry run with both keys, otherwise
in one line on standard error."""

import json

import pytest

from c_vernifier import Rewriter
from conftest import vernify, write_words

CUES = [
    "Onii-chan, wake up!",
    "Yuki-chan!",
    "Onii-chan?",
    "<i>Onii-chan</i> is late.",
]
# Written with the shorter key first: it takes "-chan" before the longer key runs.
SHORT_FIRST = {"-chan\\b": "", "\\bonii-chan\\b": "big brother", "\\bnever\\b": "x"}
SHADOW_LINE = "`\\bonii-chan\\b` changed nothing: `-chan\\b` before it took its matches in {} cues"


def subrip(texts):
    blocks = [f"{n}\n00:00:0{n},000 --> 00:00:0{n},500\n{text}\n" for n, text in enumerate(texts, start=1)]
    return "\n".join(blocks)


@pytest.fixture
def folder(tmp_path):
    (tmp_path / "ep01.srt").write_text(subrip(CUES), encoding="utf-8")
    (tmp_path / "ep02.srt").write_text(subrip(CUES[:2]), encoding="utf-8")
    write_words(SHORT_FIRST, tmp_path / "w.json")
    write_words({"\\bonii-chan\\b": "big brother", "-chan\\b": ""}, tmp_path / "long_first.json")
    return tmp_path


@pytest.mark.parametrize(
    "words,order,first",
    [
        ("long_first.json", [], "big brother, wake up!"),
        ("long_first.json", ["--order", "file"], "big brother, wake up!"),
        ("long_first.json", ["--order", "bytes"], "Onii, wake up!"),
        ("w.json", [], "Onii, wake up!"),
    ],
    ids=["default", "file", "bytes", "default-short-first"],
)
def test_keys_apply_in_the_order_written_unless_bytes_is_asked(folder, words, order, first):
    proc = vernify("modify", words, "ep01.srt", "--out", "out", *order, cwd=folder)
    assert proc.returncode == 0, proc.stderr
    assert json.loads((folder / "out" / "ep01.json").read_bytes())["1"] == first


def test_a_dry_run_names_the_key_that_took_the_matches(folder):
    proc = vernify("overwrite", "w.json", "ep01.srt", "ep02.srt", "--dry-run", cwd=folder)
    assert (proc.returncode, proc.stderr) == (0, "")
    lines = proc.stdout.splitlines()
    at = lines.index("2 keys changed nothing:")
    # counted over both files; markup does not hide the cue in <i>...</i>
    assert lines[at + 1 : at + 4] == ["          \\bonii-chan\\b", "          \\bnever\\b", SHADOW_LINE.format(4)]
    summary = json.loads(vernify("modify", "w.json", ".", "--dry-run", "--json", cwd=folder).stdout)
    assert summary["shadowed_keys"] == [{"key": "\\bonii-chan\\b", "by": "-chan\\b", "cues": 4}]
    written = json.loads(vernify("modify", "long_first.json", ".", "--dry-run", "--json", cwd=folder).stdout)
    assert (written["unmatched_keys"], written["shadowed_keys"]) == ([], [])


def test_a_run_says_it_in_one_line_on_standard_error(folder):
    proc = vernify("overwrite", "w.json", "ep01.srt", "ep02.srt", "--out", "out", cwd=folder)
    assert proc.returncode == 0
    assert proc.stderr == f"vernify: {SHADOW_LINE.format(4)}\n"
    write_words({**SHORT_FIRST, "wake": "rise", "\\bwake up\\b": "get up"}, folder / "w.json")
    several = vernify("overwrite", "w.json", "ep01.srt", "--out", "out2", "--json", cwd=folder)
    assert (
        several.stderr
        == "vernify: 2 keys changed nothing because an earlier key took their matches; --dry-run names them\n"
    )
    quiet = vernify("overwrite", "w.json", "ep01.srt", "--out", "out3", "--quiet", cwd=folder)
    assert (quiet.returncode, quiet.stdout, quiet.stderr) == (0, "", "")


def test_a_key_that_changed_another_file_is_no_shadow(folder):
    (folder / "ep03.srt").write_text(subrip(["onii-chan!"]), encoding="utf-8")
    write_words({"-chan!": "", "\\bonii-chan\\b": "big brother"}, folder / "w.json")
    proc = vernify("overwrite", "w.json", ".", "--dry-run", cwd=folder)
    assert "changed nothing" not in proc.stdout
    alone = vernify("overwrite", "w.json", "ep03.srt", "--dry-run", cwd=folder)
    assert alone.stdout.splitlines()[-2] == (
        "`\\bonii-chan\\b` changed nothing: `-chan!` before it took its matches in 1 cue"
    )


def test_rewriter_takes_the_order_written_and_finds_shadows_when_asked(tmp_path):
    path = write_words(SHORT_FIRST, tmp_path / "w.json")
    rewriter = Rewriter(path)
    assert rewriter.keys == tuple(SHORT_FIRST) == Rewriter.from_mapping(SHORT_FIRST).keys
    assert Rewriter(path, order="bytes").keys == tuple(sorted(SHORT_FIRST))
    data = subrip(CUES).encode()
    assert rewriter.rewrite_subtitle(data, "srt").shadowed == ()
    result = rewriter.rewrite_subtitle(data, "srt", shadows=True)
    assert result.shadowed == (("\\bonii-chan\\b", "-chan\\b", 3),)
    assert len(result) == 4  # the tuple part is unchanged
