"""vernify --encoding: legacy 8-bit files decoded, rewritten, and written back in their encoding."""

import json
import re
import shutil

import pytest

from c_vernifier import encodings
from conftest import TESTS, tree, vernify, write_words

FIXTURES = TESTS / "fixtures"
# The SubRip layout the overwrite mode writes, so an unchanged file comes back byte for byte.
CP1252_SRT = (
    b"1\n00:00:01,000 --> 00:00:02,000\nCaf\xe9 au lait, \x93sensei\x94\n\n"
    b"2\n00:00:03,000 --> 00:00:04,000\nNa\xefve \x80 price"
)
NO_MATCH = {"nothing": "matches"}
SENSEI = {"sensei": "the teacher"}
UNWRITABLE = {"sensei": "先生"}


@pytest.fixture
def legacy(tmp_path):
    (tmp_path / "ep01.srt").write_bytes(CP1252_SRT)
    shutil.copy(FIXTURES / "latin1.ass", tmp_path / "ep02.ass")
    return tmp_path


def words(folder, mapping):
    write_words(mapping, folder / "w.json")
    return "w.json"


@pytest.mark.parametrize("encoding", ["cp1252", "latin-1"])
def test_unchanged_files_round_trip_byte_for_byte(legacy, encoding):
    before = tree(legacy)
    proc = vernify("overwrite", words(legacy, NO_MATCH), ".", "--encoding", encoding, "--out", "out", cwd=legacy)
    assert (proc.returncode, proc.stderr.splitlines()) == (0, [])
    assert tree(legacy / "out") == {"ep01.srt": before["ep01.srt"], "ep02.ass": before["ep02.ass"]}
    assert proc.stdout.splitlines()[-1] == "0 changed, 2 unchanged, 0 skipped, 0 failed"


def test_auto_refuses_files_too_short_for_the_detectors_to_agree(legacy):
    """Two cues of French: the detectors read them differently, so nothing is written."""
    before = tree(legacy)
    proc = vernify("overwrite", words(legacy, NO_MATCH), ".", "--encoding", "auto", "--out", "out", cwd=legacy)
    assert proc.returncode == 1
    for name in ("ep01.srt", "ep02.ass"):
        assert re.search(
            rf"failed: \./{name}: cannot tell its encoding: it could be \S+, \S+; line \d+ reads", proc.stderr
        )
    assert tree(legacy) == {**before, "w.json": (legacy / "w.json").read_bytes()}


def test_rewritten_files_keep_their_encoding(legacy):
    proc = vernify("overwrite", words(legacy, SENSEI), ".", "--encoding", "cp1252", "--in-place", cwd=legacy)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert "rewrote ./ep01.srt: 1 of 2 cues changed; read as cp1252; kept as ./ep01.srt.orig" in proc.stdout
    assert (legacy / "ep01.srt").read_bytes() == CP1252_SRT.replace(b"sensei", b"the teacher")
    latin1 = (FIXTURES / "latin1.ass").read_bytes()
    assert (legacy / "ep02.ass").read_bytes() == latin1.replace(b"sensei", b"the teacher")
    assert (legacy / "ep02.ass.orig").read_bytes() == latin1


def test_modify_results_are_utf8_json(legacy):
    proc = vernify("modify", words(legacy, SENSEI), "ep01.srt", "--encoding", "windows-1252", cwd=legacy)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert json.loads((legacy / "[Vernified] ep01.json").read_bytes().decode("utf-8")) == {
        "1": "Café au lait, “the teacher”",
        "2": "Naïve € price",
    }


@pytest.mark.parametrize("name,where", [("ep01.srt", "cue 1"), ("ep02.ass", "event on line 6")])
def test_a_character_the_encoding_cannot_hold_fails_naming_the_cue(legacy, name, where):
    before = tree(legacy)
    proc = vernify("overwrite", words(legacy, UNWRITABLE), name, "--encoding", "cp1252", "--in-place", cwd=legacy)
    assert proc.returncode == 1
    assert proc.stderr.splitlines()[0] == f"failed: {name}: {where}: '先生' cannot be written in cp1252"
    assert tree(legacy) == {**before, "w.json": (legacy / "w.json").read_bytes()}


@pytest.mark.parametrize(
    "args,message",
    [
        ([], "line 3: not UTF-8: use --encoding auto or --encoding NAME"),
        (["--encoding", "utf-8"], "line 3: byte 0xe9 is not utf-8 text (invalid continuation byte)"),
    ],
)
def test_undecodable_files_fail_with_the_reason(legacy, args, message):
    proc = vernify("modify", words(legacy, SENSEI), "ep01.srt", *args, cwd=legacy)
    assert proc.returncode == 1
    assert message in proc.stderr.splitlines()[0]
    assert not (legacy / "[Vernified] ep01.json").exists()


@pytest.mark.parametrize(
    "command,extra",
    [
        ("overwrite", []),
        ("overwrite", ["--in-place"]),
        ("modify", []),
        ("pair", ["ep03.srt"]),
        ("merge", ["ep03.srt", "-o", "both.srt"]),
        ("merge", ["ep03.srt", "-o", "both.srt", "--encoding-b", "cp1252"]),  # per track: A still has none
    ],
)
def test_a_file_that_is_not_utf8_fails_without_an_encoding_and_nothing_is_written(legacy, command, extra):
    (legacy / "ep03.srt").write_text("1\n00:00:01,000 --> 00:00:02,000\nCafé\n", encoding="utf-8")
    rewrite = command in ("overwrite", "modify")
    args = [command, *([words(legacy, SENSEI)] if rewrite else []), "ep01.srt", *extra]
    before = tree(legacy)
    proc = vernify(*args, cwd=legacy)
    assert (proc.returncode, proc.stdout if not rewrite else "") == (1, "")
    assert f"ep01.srt: line 3: {encodings.NOT_UTF8_HINT}" in proc.stderr.splitlines()[0]
    assert tree(legacy) == before


def test_a_byte_order_mark_wins_over_the_option(tmp_path):
    data = "\ufeff1\n00:00:01,000 --> 00:00:02,000\nCafé sensei".encode()
    (tmp_path / "ep01.srt").write_bytes(data)
    proc = vernify("overwrite", words(tmp_path, SENSEI), "ep01.srt", "--encoding", "cp1252", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert (tmp_path / "[Vernified] ep01.srt").read_bytes() == data.replace(b"sensei", b"the teacher")
    assert "read as" not in proc.stdout


def test_unknown_encoding_is_a_usage_error(tmp_path):
    proc = vernify("pair", "a.srt", "b.srt", "--encoding", "klingon", cwd=tmp_path)
    assert (proc.returncode, proc.stdout) == (2, "")
    assert "unknown encoding 'klingon'" in proc.stderr


def test_pair_and_merge_read_legacy_tracks(legacy):
    proc = vernify("pair", "ep01.srt", "ep02.ass", "--encoding", "cp1252", cwd=legacy)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert json.loads(proc.stdout)[0]["original"][0]["text"] == "Café au lait, “sensei”"
    refused = vernify("pair", "ep01.srt", "ep02.ass", cwd=legacy)
    assert refused.returncode == 1 and f"ep01.srt: line 3: {encodings.NOT_UTF8_HINT}" in refused.stderr
    merged = vernify("merge", "ep01.srt", "ep02.ass", "-o", "both.srt", "--encoding", "cp1252", cwd=legacy)
    assert (merged.returncode, merged.stderr) == (0, "")
    assert "Naïve € price" in (legacy / "both.srt").read_text(encoding="utf-8")


@pytest.mark.parametrize(
    "data,requested,chosen",
    [
        (b"plain ascii", "auto", None),
        ("caf\u00e9".encode(), "auto", None),  # valid UTF-8 stays as it is
        (b"\xef\xbb\xbfcaf\xc3\xa9", "cp1252", None),
        (b"\xff\xfec\x00", "cp1252", None),  # UTF-16 with its mark
        (b"caf\xe9", "cp1252", "cp1252"),
        ("caf\u00e9".encode(), "cp1252", None),  # the named encoding is only a fallback
        (b"caf\xe9", None, encodings.EncodingProblem),
        (b"\xef\xbb\xbfcaf\xe9", "cp1252", encodings.EncodingProblem),  # a UTF-8 mark over other bytes
    ],
)
def test_choice_of_encoding(data, requested, chosen):
    if chosen is encodings.EncodingProblem:
        with pytest.raises(encodings.EncodingProblem):
            encodings.choose(data, requested)
    else:
        assert encodings.choose(data, requested).encoding == chosen


def subrip(*texts):
    return "".join(f"{n}\n00:00:0{n},000 --> 00:00:0{n},900\n{text}\n\n" for n, text in enumerate(texts, start=1))


# (name, text, codec, whether a guess must be made): a guess is either right
# or the run fails naming the candidates, never wrong.
LEGACY_TEXTS = [
    ("french", subrip("Déjà vu, c’est « naïve » à l’école.", "Œuvre — où êtes-vous ? Ça coûte 5 €."), "cp1252", False),
    ("german", subrip("Grüße aus Köln, schöne Straße!", "„Übermäßig“ große Bäume – ärgerlich."), "cp1252", True),
    ("short", subrip("Café au lait, naïve"), "cp1252", False),
    ("polish", subrip("Zażółć gęślą jaźń, proszę pana.", "Święty Łukasz idzie do szkoły."), "iso8859-2", False),
    ("czech", subrip("Příliš žluťoučký kůň úpěl ďábelské ódy.", "Děkuji, to je dobře."), "iso8859-2", False),
    ("polish-cp1250", subrip("Zażółć gęślą jaźń, proszę pana.", "Święty Łukasz idzie do szkoły."), "cp1250", False),
    ("japanese", subrip("お兄ちゃん、起きて！また遅刻だよ。", "田中さんはもう駅で待っている。"), "shift_jis", False),
]


@pytest.mark.parametrize("name,text,codec,decisive", LEGACY_TEXTS, ids=[case[0] for case in LEGACY_TEXTS])
def test_auto_guesses_right_or_fails_naming_candidates(tmp_path, name, text, codec, decisive):
    (tmp_path / "ep.srt").write_bytes(text.encode(codec))
    proc = vernify("modify", words(tmp_path, NO_MATCH), "ep.srt", "--encoding", "auto", "--quiet", cwd=tmp_path)
    result = tmp_path / "[Vernified] ep.json"
    if proc.returncode == 0:
        assert proc.stdout == ""
        assert re.fullmatch(r"vernify: ep\.srt: read as [\w-]+ \(detected\)\n", proc.stderr)  # even with --quiet
        texts = json.loads(result.read_text(encoding="utf-8"))
        assert list(texts.values()) == [line for line in text.split("\n")[2::4]]
    else:
        assert not decisive, proc.stderr
        assert proc.returncode == 1 and not result.exists()
        assert re.match(r"failed: ep\.srt: cannot tell its encoding: it could be \S+, \S+", proc.stderr)


def test_a_named_encoding_is_only_the_fallback(legacy):
    """A valid UTF-8 file stays UTF-8 beside a cp1252 one, both rewritten in place."""
    utf8 = CP1252_SRT.decode("cp1252").encode("utf-8")
    (legacy / "ep03.srt").write_bytes(utf8)
    proc = vernify("overwrite", words(legacy, SENSEI), ".", "--encoding", "cp1252", "--in-place", cwd=legacy)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert (legacy / "ep01.srt").read_bytes() == CP1252_SRT.replace(b"sensei", b"the teacher")
    assert (legacy / "ep03.srt").read_bytes() == utf8.replace(b"sensei", b"the teacher")
    assert "rewrote ./ep03.srt: 1 of 2 cues changed; kept as" in proc.stdout


@pytest.mark.parametrize("name", ["rot13", "base64", "zlib", "nonsense", "hex"])
@pytest.mark.parametrize(
    "command",
    [
        ["overwrite", "w.json", "ep01.srt", "--encoding"],
        ["modify", "w.json", "ep01.srt", "--encoding"],
        ["pair", "ep01.srt", "ep02.ass", "--encoding"],
        ["merge", "ep01.srt", "ep02.ass", "-o", "both.srt", "--encoding-a"],
        ["merge", "ep01.srt", "ep02.ass", "-o", "both.srt", "--encoding-b"],
    ],
    ids=["overwrite", "modify", "pair", "merge-a", "merge-b"],
)
def test_unknown_and_non_text_codecs_are_usage_errors(legacy, command, name):
    words(legacy, SENSEI)
    before = tree(legacy)
    proc = vernify(*command, name, cwd=legacy)
    assert (proc.returncode, proc.stdout) == (2, "")
    assert len(proc.stderr.splitlines()) == 1 and "Traceback" not in proc.stderr
    assert f"'{name}'" in proc.stderr
    assert tree(legacy) == before


def test_merge_takes_an_encoding_per_track(tmp_path):
    english, polish = "Déjà vu – “naïve”", "Zażółć gęślą jaźń"
    (tmp_path / "en.srt").write_bytes(subrip(english).encode("cp1252"))
    (tmp_path / "pl.srt").write_bytes(subrip(polish).encode("iso8859-2"))
    args = ["en.srt", "pl.srt", "-o", "both.srt", "--encoding", "cp1252", "--encoding-b", "iso8859-2"]
    proc = vernify("merge", *args, cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "")
    assert (tmp_path / "both.srt").read_bytes() == subrip(f"{polish}\n{english}").rstrip("\n").encode() + b"\n"
    paired = vernify("pair", "en.srt", "pl.srt", "--encoding-a", "cp1252", "--encoding-b", "iso8859-2", cwd=tmp_path)
    group = json.loads(paired.stdout)[0]
    assert (group["original"][0]["text"], group["reference"][0]["text"]) == (english, polish)


def test_merge_never_writes_a_wrong_guess_into_its_result(tmp_path):
    german, polish = LEGACY_TEXTS[1][1], LEGACY_TEXTS[3][1]
    (tmp_path / "de.srt").write_bytes(german.encode("cp1252"))
    (tmp_path / "pl.srt").write_bytes(polish.encode("iso8859-2"))
    (tmp_path / "ja.srt").write_text(LEGACY_TEXTS[-1][1], encoding="utf-8")
    proc = vernify("merge", "de.srt", "ja.srt", "-o", "both.srt", "--encoding", "auto", cwd=tmp_path)
    assert (proc.returncode, proc.stderr) == (0, "vernify: de.srt: read as cp1252 (detected)\n")
    merged = (tmp_path / "both.srt").read_text(encoding="utf-8")
    assert "Grüße aus Köln, schöne Straße!" in merged and "„Übermäßig“" in merged
    refused = vernify("merge", "pl.srt", "ja.srt", "-o", "both2.srt", "--encoding", "auto", cwd=tmp_path)
    assert refused.returncode == 1 and "pl.srt: cannot tell its encoding: it could be" in refused.stderr
    assert not (tmp_path / "both2.srt").exists()
