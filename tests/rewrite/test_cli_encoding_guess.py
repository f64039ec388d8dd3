"""vernify --encoding auto on Central-European and Japanese files: right, or refused with the reason."""

import json

import pytest

from conftest import tree, vernify, write_words

CROATIAN = "Neće da izađe iz sobe.\nŠto da radim?"
ENGLISH = "He won't come out of his room.\nWhat do I do?"
# FULLWIDTH TILDE in cp932 is WAVE DASH in shift_jis: chardet reads cp932, uchardet shift_jis.
JAPANESE_TILDE = "えーと～、なんの話だっけ？"


def subrip(*texts):
    return "".join(f"{n}\n00:00:0{n},000 --> 00:00:0{n},900\n{text}\n\n" for n, text in enumerate(texts, start=1))


def croatian_episode(folder):
    texts = (CROATIAN, "Gdje si bio cijelu noć? Čekala sam te.", "Ćao, vidimo se sutra.")
    (folder / "hr.srt").write_bytes(subrip(*texts).encode("cp1250"))
    return texts


def test_a_croatian_file_is_read_as_cp1250(tmp_path):
    texts = croatian_episode(tmp_path)
    write_words({"nothing": "matches"}, tmp_path / "w.json")
    proc = vernify("modify", "w.json", "hr.srt", "--encoding", "auto", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "vernify: hr.srt: read as cp1250 (detected)\n")
    assert list(json.loads((tmp_path / "[Vernified] hr.json").read_text(encoding="utf-8")).values()) == list(texts)


@pytest.mark.parametrize("mapping", [{"nothing": "matches"}, {"sobe": "kuće", "noć": "dan"}])
def test_overwrite_writes_a_guessed_file_back_in_its_code_page(tmp_path, mapping):
    croatian_episode(tmp_path)
    before = (tmp_path / "hr.srt").read_bytes()
    write_words(mapping, tmp_path / "w.json")
    proc = vernify("overwrite", "w.json", "hr.srt", "--encoding", "auto", "--out", "out", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "vernify: hr.srt: read as cp1250 (detected)\n")
    expected = before
    for key, value in mapping.items():
        expected = expected.replace(key.encode("cp1250"), value.encode("cp1250"))
    assert (tmp_path / "out" / "hr.srt").read_bytes() == expected


def test_merge_writes_the_croatian_letters_into_its_utf8_result(tmp_path):
    croatian_episode(tmp_path)
    (tmp_path / "en.srt").write_text(subrip(ENGLISH), encoding="utf-8")
    proc = vernify("merge", "hr.srt", "en.srt", "-o", "both.srt", "--encoding", "auto", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "vernify: hr.srt: read as cp1250 (detected)\n")
    merged = (tmp_path / "both.srt").read_text(encoding="utf-8")
    assert "Neće da izađe iz sobe." in merged and "Neæe" not in merged


REFUSAL = (
    "cannot tell its encoding: it could be cp932, shift_jis; line 3 reads 'えーと～、なんの話だっけ？' in cp932, "
    "'えーと〜、なんの話だっけ？' in shift_jis; name one with --encoding NAME"
)


@pytest.mark.parametrize(
    "command",
    [["modify", "w.json", "ja.srt"], ["overwrite", "w.json", "ja.srt", "--in-place"], ["merge", "ja.srt", "en.srt"]],
    ids=["modify", "overwrite-in-place", "merge"],
)
def test_when_the_detectors_disagree_the_file_is_refused_and_nothing_is_written(tmp_path, command):
    lines = (JAPANESE_TILDE, "お兄ちゃん、起きて！また遅刻するよ。", "駅に着いたら電話してね。")
    (tmp_path / "ja.srt").write_bytes(subrip(*lines).encode("cp932"))
    (tmp_path / "en.srt").write_text(subrip(ENGLISH), encoding="utf-8")
    write_words({"nothing": "matches"}, tmp_path / "w.json")
    before = tree(tmp_path)
    output = ["-o", "both.srt"] if command[0] == "merge" else []
    proc = vernify(*command, *output, "--encoding", "auto", cwd=tmp_path)
    assert proc.returncode == 1
    assert f"ja.srt: {REFUSAL}" in proc.stderr
    assert tree(tmp_path) == before
