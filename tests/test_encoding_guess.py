"""--encoding auto: chardet and uchardet must read a file alike, or the guess is refused."""

import sys

import pytest

from c_vernifier import _uchardet, encoding_guess
from c_vernifier.encodings import EncodingProblem
from conftest import ROOT
from test_leaks import assert_no_growth, raises, returns

sys.path.insert(0, str(ROOT))

from bench.legacy_texts import samples, subrip  # noqa: E402

SAMPLES = samples()
CROATIAN = subrip(["Dobro jutro.", "Neće da izađe iz sobe.\nŠto da radim?"], crlf=False)


@pytest.mark.parametrize("sample", SAMPLES, ids=[sample.name for sample in SAMPLES])
def test_every_guess_kept_is_right(sample):
    try:
        codec = encoding_guess.guess(sample.data)
    except EncodingProblem as refused:
        assert str(refused).startswith("cannot tell its encoding: ")
        return
    assert sample.data.decode(codec) == sample.text


def test_the_set_has_every_code_page_and_most_guesses_are_kept():
    """Refusing everything would pass the test above: the detectors must agree on most files."""
    kept = {}
    for sample in SAMPLES:
        try:
            encoding_guess.guess(sample.data)
        except EncodingProblem:
            continue
        kept[sample.codec] = kept.get(sample.codec, 0) + 1
    codecs = {"cp1250", "cp1251", "cp1253", "cp1256", "cp932", "gb2312", "gbk", "cp949", "euc-kr", "cp1252"}
    assert {sample.codec for sample in SAMPLES} == codecs
    assert sum(kept.values()) >= len(SAMPLES) * 3 // 4, kept


def test_croatian_is_read_as_cp1250_never_as_cp1252():
    codec = encoding_guess.guess(CROATIAN.encode("cp1250"))
    assert CROATIAN.encode("cp1250").decode(codec) == CROATIAN


def fake_detectors(monkeypatch, chardet_name, uchardet_name):
    monkeypatch.setattr(encoding_guess, "_chardet_name", lambda data: chardet_name)
    monkeypatch.setattr(encoding_guess, "_uchardet_name", lambda data: uchardet_name)


@pytest.mark.parametrize(
    "chardet_name,uchardet_name,kept",
    [
        ("cp1250", "WINDOWS-1250", "cp1250"),  # two names of one code page
        ("cp1250", "ISO-8859-2", None),  # "š" and "ž" are other bytes in ISO-8859-2
        ("cp1250", "cp1252", None),
        ("cp1250", "", None),
        ("", "", None),
        ("cp1250", "X-ISO-10646-UCS-4-3412", None),  # a name Python has no codec for
        ("cp1250", "ascii", None),  # a codec that fails on the file
        ("cp1250", "base64", None),  # not a text encoding
    ],
)
def test_a_guess_is_kept_only_when_both_read_the_same_text(monkeypatch, chardet_name, uchardet_name, kept):
    fake_detectors(monkeypatch, chardet_name, uchardet_name)
    data = CROATIAN.encode("cp1250")
    if kept:
        assert encoding_guess.guess(data) == kept
    else:
        with pytest.raises(EncodingProblem, match=r"^cannot tell its encoding: .*NAME$"):
            encoding_guess.guess(data)


def test_equivalent_decodings_agree_whatever_the_names(monkeypatch):
    """A Western file without the bytes where windows-1252 and latin-1 differ reads alike in both."""
    fake_detectors(monkeypatch, "latin-1", "WINDOWS-1252")
    assert encoding_guess.guess(subrip(["Déjà vu, naïve café."], crlf=False).encode("cp1252")) == "iso8859-1"


@pytest.mark.parametrize(
    "chardet_name,uchardet_name,message",
    [
        (
            "cp1250",
            "WINDOWS-1252",
            "cannot tell its encoding: it could be cp1250, cp1252; line 7 reads 'Neće da izađe iz sobe.' in cp1250, "
            "'Neæe da izaðe iz sobe.' in cp1252; name one with --encoding NAME",
        ),
        (
            "cp1250",
            "",
            "cannot tell its encoding: it could be cp1250 (uchardet cannot tell); name it with --encoding NAME",
        ),
        (
            "ISO-2022-JP",
            "EUC-TW",
            "cannot tell its encoding: chardet names iso2022_jp, which cannot decode it; "
            "uchardet names EUC-TW, which Python cannot decode; name it with --encoding NAME",
        ),
    ],
)
def test_a_refusal_names_the_candidates_and_the_first_line_that_differs(
    monkeypatch, chardet_name, uchardet_name, message
):
    fake_detectors(monkeypatch, chardet_name, uchardet_name)
    with pytest.raises(EncodingProblem) as refused:
        encoding_guess.guess(CROATIAN.encode("cp1250"))
    assert str(refused.value) == message


def test_a_long_line_is_shown_around_its_first_difference(monkeypatch):
    fake_detectors(monkeypatch, "cp1250", "cp1252")
    line = "a" * 100 + "ć" + "b" * 100
    with pytest.raises(EncodingProblem) as refused:
        encoding_guess.guess(line.encode("cp1250"))
    excerpt = "…" + "a" * 20 + "ć" + "b" * 39 + "…"
    assert f"line 1 reads {excerpt!r} in cp1250, " in str(refused.value)


@pytest.mark.parametrize("data", [b"", b"plain", bytearray(b"caf\xe9 cr\xe8me br\xfbl\xe9e"), b"\x00\xff" * 64])
def test_uchardet_answers_a_name_for_any_bytes(data):
    assert isinstance(_uchardet.detect(data), str)
    assert _uchardet.detect(data=data) == _uchardet.detect(data)


@pytest.mark.parametrize("argument", ["text", None, memoryview(b"abc"), 3])
def test_uchardet_takes_bytes_only(argument):
    with pytest.raises(TypeError):
        _uchardet.detect(argument)


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(returns("ASCII", _uchardet.detect, b"plain text"), id="detect"),
        pytest.param(raises(TypeError, _uchardet.detect, "text"), id="detect-str"),
        pytest.param(raises(TypeError, _uchardet.detect), id="detect-no-argument"),
    ],
)
def test_uchardet_holds_on_to_nothing(call):
    assert_no_growth(call)
