"""Values a Rewriter takes: integers as written, nothing a subtitle cannot hold, flags that are flags."""

import pytest

from c_vernifier import Rewriter, WordsError, cue_rewrite
from conftest import write_words

BIG = 123456789012345678901234567890


@pytest.mark.parametrize("value", [BIG, -BIG, 2**64, 10**300])
def test_integers_of_any_size_are_written_as_written(workdir, value):
    assert Rewriter.from_mapping({"n": value}).rewrite("<n>") == f"<{value}>"
    assert Rewriter(write_words(f'{{"n": {value}}}')).rewrite("<n>") == f"<{value}>"


def test_the_described_functions_keep_their_reading_of_big_integers(workdir):
    write_words(f'{{"n": {BIG}}}')
    with open("a.srt", "w") as file:
        file.write("1\n00:00:01,000 --> 00:00:02,000\nn\n")
    result = cue_rewrite.overwrite_subs("a.srt", "words.json")
    with open(result, encoding="utf-8") as file:
        assert "1.2345678901234568e+29" in file.read()


@pytest.mark.parametrize("value", [10**400, -(10**400)])
def test_a_number_beyond_the_range_of_reals_names_its_key(value):
    with pytest.raises(WordsError) as info:
        Rewriter.from_mapping({"a": "", "huge": value})
    assert (info.value.key, info.value.index) == ("huge", 1)
    assert (
        str(info.value) == 'word mapping: key "huge" (index 1 in application order): the value is not a finite number'
    )


def test_a_value_holding_a_zero_byte_names_its_key(workdir):
    reason = "the value holds a zero byte (\\u0000), which no subtitle text holds"
    with pytest.raises(WordsError) as info:
        Rewriter.from_mapping({"a": "x", "b": "y\0z"})
    assert (info.value.key, info.value.index) == ("b", 1)
    assert str(info.value).endswith(reason)
    path = write_words('{"a": "x", "b": "y\\u0000z"}')
    with pytest.raises(WordsError) as info:
        Rewriter(path)
    assert (info.value.path, info.value.key, info.value.index) == (path, "b", 1)
    assert str(info.value).endswith(reason)


@pytest.mark.parametrize("flag", ["false", 0, 1, None, []])
def test_rewrite_markup_takes_bool_only(flag):
    rule = Rewriter.from_mapping({"i": "X"})
    with pytest.raises(TypeError, match="argument 'rewrite_markup' must be bool"):
        rule.rewrite_subtitle(b"1\n00:00:01,000 --> 00:00:02,000\n<i>i</i>\n", "srt", rewrite_markup=flag)


@pytest.mark.parametrize("flag,expected", [(False, b"<i>X</i>"), (True, b"<X>X</X>")])
def test_rewrite_markup_flags(flag, expected):
    result = Rewriter.from_mapping({"i": "X"}).rewrite_subtitle(
        b"1\n00:00:01,000 --> 00:00:02,000\n<i>i</i>\n", "srt", rewrite_markup=flag
    )
    assert result.data.endswith(expected + b"\n")
