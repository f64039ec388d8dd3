"""Rewriter: the replacement rule of the rewriting modes as an object that
rewrites texts in memory. Its results are compared with the SubRip modify
mode's, text for text; its errors name the words file, the key and the key's
position."""

import concurrent.futures
import copy
import json
import multiprocessing
import os
import pathlib
import pickle
import random
import re
import sys

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from c_vernifier import Rewriter, WordsError, cue_rewrite
from conftest import EXAMPLES, ROOT, write_words
from test_cue_rewrite_words import BAD_KEYS, NUMBER_CASES, RULE_CASES

sys.path.insert(0, str(ROOT))

from bench import episodes  # noqa: E402


def modify_mode(words_path, texts):
    """The modify mode's rewritten text of each one-line cue, in order; the
    mode's exception when it fails."""
    cues = "".join(f"{n}\n00:00:01,000 --> 00:00:02,000\n{text}\n\n" for n, text in enumerate(texts, start=1))
    pathlib.Path("batch.srt").write_text(cues, encoding="utf-8")
    name = cue_rewrite.cue_rewrite_py("batch.srt", words_path)
    document = json.loads(pathlib.Path(name).read_bytes())
    return [document[str(n)] for n in range(1, len(texts) + 1)]


# ------------------------------------------------------------ same results


def strict_refusal(words):
    """What a Rewriter refuses in a words file (dict or text) that the modes take, or None."""
    pairs = json.loads(words, object_pairs_hook=list) if isinstance(words, str) else list(words.items())
    keys = [key for key, _ in pairs or []]
    if "" in keys:
        return "the key is empty"
    if len(keys) != len(set(keys)):
        return "the key is given twice"
    return None


@pytest.mark.parametrize("words,text,expected", RULE_CASES)
def test_rule_cases_give_the_modes_results(workdir, words, text, expected):
    refusal = strict_refusal(words)
    if refusal is not None:  # the modes take it; a Rewriter refuses it, as surely a mistake
        with pytest.raises(WordsError, match=refusal):
            Rewriter(write_words(words), order="bytes")
        return
    rewriter = Rewriter(write_words(words), order="bytes")
    assert rewriter.rewrite(text) == expected
    assert rewriter.rewrite_many([text, text]) == [expected, expected]
    if isinstance(words, dict):
        assert Rewriter.from_mapping(words, order="bytes").rewrite(text) == expected


def spoken_texts(count, seed):
    """One-line cue texts in the benchmark episodes' vocabulary, with other
    cases, non-ASCII words and punctuation mixed in."""
    rng = random.Random(seed)
    lines = [line for _, _, cue, _ in episodes.cue_lines(count) for line in cue]
    extras = ["café", "ÉTÉ", "☺", "straße", "<i>", "</i>", "{\\an8}", "$1", "--", "...", "Onii-Chan", "SAN"]
    texts = []
    for line in lines[:count]:
        words = line.split(" ")
        for _ in range(rng.randint(0, 3)):
            words.insert(rng.randint(0, len(words)), rng.choice(extras))
        if rng.random() < 0.2:
            words = [w.upper() if rng.random() < 0.5 else w for w in words]
        texts.append(" ".join(words))
    return texts


@pytest.mark.parametrize("mix", episodes.MIXES)
@pytest.mark.parametrize("keys", [20, 200])
def test_generated_words_and_texts_give_the_modes_results(workdir, mix, keys):
    words = write_words(episodes.words_file(keys, mix).decode("utf-8"))
    texts = spoken_texts(300, seed=keys)
    rewriter = Rewriter(words, order="bytes")
    expected = modify_mode(words, texts)
    assert rewriter.rewrite_many(texts) == expected
    assert [rewriter.rewrite(text) for text in texts[:50]] == expected[:50]
    assert sum(a != b for a, b in zip(texts, expected)) > len(texts) // 4


def test_example_episode_gives_the_modes_results(workdir):
    words = json.loads((EXAMPLES / "words.json").read_text(encoding="utf-8"))
    texts = spoken_texts(40, seed=1) + ["Onii-chan, wake up!", "Tanaka-san is here"]
    expected = modify_mode(write_words(words), texts)
    assert Rewriter.from_mapping(words, order="bytes").rewrite_many(texts) == expected
    assert Rewriter(EXAMPLES / "words.json", order="bytes").rewrite_many(texts) == expected


KEY_PIECES = ["a", "b", "ab", "é", "-", " ", "\\b", ".", "(a|b)", "a*", "[ab]", "^", "$", "(", ")", "x{2}", "\\w+", "?"]
VALUES = ["", "x", "$&", "$1", "$$", "é", "$`", "$'", "[$&]"]


@settings(max_examples=150, derandomize=True, deadline=None)
@given(
    st.dictionaries(
        st.lists(st.sampled_from(KEY_PIECES), max_size=3).map("".join), st.sampled_from(VALUES), max_size=4
    ),
    st.lists(
        st.text(alphabet="abAB é-x.", min_size=1, max_size=12).map(str.strip).filter(bool), min_size=1, max_size=4
    ),
)
def test_random_words_and_texts_give_the_modes_results(tmp_path_factory, words, texts):
    # Either both succeed with the same texts, or both fail for the same reason:
    # an invalid key (the mode's message is the matcher's reason), or a result
    # that is not UTF-8 (a key that takes half of "é").
    os.chdir(tmp_path_factory.mktemp("random"))
    path = write_words(words)
    if "" in words:
        with pytest.raises(WordsError, match="the key is empty"):
            Rewriter(path, order="bytes")
        return
    try:
        expected = modify_mode(path, texts)
    except RuntimeError as error:
        with pytest.raises(WordsError) as info:
            Rewriter(path, order="bytes")
        assert str(info.value).endswith(": " + str(error))
        return
    except ValueError:
        with pytest.raises(ValueError, match="is not valid UTF-8 after key"):
            Rewriter(path, order="bytes").rewrite_many(texts)
        return
    assert Rewriter(path, order="bytes").rewrite_many(texts) == expected
    assert Rewriter.from_mapping(words, order="bytes").rewrite_many(texts) == expected


def test_long_texts_are_rewritten_on_a_large_stack():
    # The matcher recurses once per character that ".*" covers: a text this
    # long overflows a thread's usual stack.
    rewriter = Rewriter.from_mapping({"b.*": "B", "\\{[^}]*\\}": ""})
    text = "ab " * 100_000
    assert rewriter.rewrite(text) == "aB"
    assert rewriter.rewrite_many(["x", text, "{\\i1}hi"]) == ["x", "aB", "hi"]
    assert rewriter.changes(text) == [("b.*", 1)]


# ------------------------------------------------------------ changes


def python_changes(words, key_of, text):
    """(literal, matches) for each literal of `words` that changes `text`, in
    the byte order of their keys, ASCII letters matched without regard to
    case; and the rewritten text."""
    found = []
    data = text.encode("utf-8")
    for literal in sorted(words, key=lambda k: key_of[k].encode("utf-8")):
        pattern = re.compile(re.escape(literal.encode("utf-8")), re.IGNORECASE)
        matches = len(pattern.findall(data))
        rewritten = pattern.sub(words[literal].encode("utf-8").replace(b"\\", b"\\\\"), data)
        if rewritten != data:
            found.append((literal, matches))
        data = rewritten
    return found, data.decode("utf-8")


PLAIN_WORDS = ["san", "chan", "-san", "onii-chan", "Baka", "ba", "a", "an", "é", "Straße", "x", "colour", "."]


@settings(max_examples=300, derandomize=True, deadline=None)
@given(
    st.dictionaries(st.sampled_from(PLAIN_WORDS), st.sampled_from(["", "a", "san", "BA", "é", "xx", "."]), max_size=6),
    st.lists(st.sampled_from(PLAIN_WORDS + [" ", "SAN", "Onii-Chan", "BAKA"]), max_size=12).map("".join),
)
def test_changes_of_plain_keys_match_a_python_count(words, text):
    key_of = {literal: literal.replace(".", "\\.") for literal in words}
    expected, rewritten = python_changes(words, key_of, text)
    rewriter = Rewriter.from_mapping({key_of[literal]: value for literal, value in words.items()}, order="bytes")
    assert rewriter.changes(text) == [(key_of[literal], n) for literal, n in expected]
    assert rewriter.rewrite(text) == rewritten


@pytest.mark.parametrize(
    "words,text,expected",
    [
        pytest.param({"a": "b", "b": "c"}, "a b", [("a", 1), ("b", 2)], id="chained-keys-count-what-they-saw"),
        pytest.param({"a": "a"}, "a a", [], id="same-text-is-no-change"),
        pytest.param({"a": "A"}, "a a", [("a", 2)], id="case-change-is-a-change"),
        pytest.param({"(?:)": "-"}, "ab", [("(?:)", 3)], id="empty-matches-between-bytes"),
        pytest.param({"x*": "-"}, "axb", [("x*", 4)], id="empty-and-non-empty-matches"),
        pytest.param({"(o)+": "$1"}, "foo boo", [("(o)+", 2)], id="expression"),
        pytest.param({"zz": "y"}, "abc", [], id="nothing-matches"),
    ],
)
def test_changes_cases(words, text, expected):
    assert Rewriter.from_mapping(words, order="bytes").changes(text) == expected


# ------------------------------------------------------------ the object


def test_keys_length_repr_and_path(workdir):
    path = write_words({"b": "1", "B": "2", "ab": "3", "a": "4", "é": "5"})
    rewriter = Rewriter(path, order="bytes")
    assert rewriter.keys == ("B", "a", "ab", "b", "é")
    assert len(rewriter) == 5 and rewriter.path == "words.json"
    assert repr(rewriter) == "<Rewriter from 'words.json', 5 keys>"
    assert repr(Rewriter(pathlib.Path(path))) == "<Rewriter from 'words.json', 5 keys>"
    assert repr(Rewriter.from_mapping({"x": "y"})) == "<Rewriter from a word mapping, 1 key>"
    assert Rewriter.from_mapping({}).rewrite("Keep") == "Keep" and len(Rewriter(write_words("null"))) == 0
    with pytest.raises(AttributeError):
        rewriter.keys = ()


def test_unchanged_texts_come_back_as_they_are():
    rewriter = Rewriter.from_mapping({"colour": "color"})
    text = "nothing to do here"
    assert rewriter.rewrite(text) is text
    batch = [text, "the colour"]
    result = rewriter.rewrite_many(batch)
    assert result[0] is text and result[1] == "the color"

    class Text(str):
        pass

    assert type(rewriter.rewrite(Text("plain"))) is str


def test_rewrite_many_takes_any_iterable_of_str():
    rewriter = Rewriter.from_mapping({"a": "b"})
    assert rewriter.rewrite_many(iter(["a", "xa"])) == ["b", "xb"]
    assert rewriter.rewrite_many(("a",)) == ["b"]
    assert rewriter.rewrite_many(t for t in ["aa"]) == ["bb"]
    assert rewriter.rewrite_many([]) == []


def test_the_words_file_is_read_once(workdir):
    rewriter = Rewriter(write_words({"colour": "color"}))
    write_words({"colour": "hue"})
    assert rewriter.rewrite("colour") == "color"


@pytest.mark.parametrize("value,expected", NUMBER_CASES)
def test_numbers_insert_their_text(workdir, value, expected):
    if value.lstrip("-").isdigit():
        expected = value  # an integer as written, whatever its size
    assert Rewriter(write_words('{"n": ' + value + "}")).rewrite("n") == expected
    assert Rewriter.from_mapping(json.loads('{"n": ' + value + "}")).rewrite("n") == expected


@pytest.mark.parametrize(
    "value,expected",
    [(None, ""), (True, "true"), (False, "false"), (-3, "-3"), (2.0, "2"), (10**30, "1" + "0" * 30), ("é", "é")],
)
def test_mapping_values_insert_what_a_words_file_would(value, expected):
    assert Rewriter.from_mapping({"n": value}).rewrite("<n>") == f"<{expected}>"


def test_pickles_carry_the_words_not_the_file(workdir):
    rewriter = Rewriter(write_words({"colour": "color", "\\bsensei\\b": "the teacher", "n": 2.0}))
    os.remove("words.json")
    again = pickle.loads(pickle.dumps(rewriter))
    assert (again.keys, again.path, repr(again)) == (rewriter.keys, "words.json", repr(rewriter))
    assert again.rewrite("Sensei's colour n") == "the teacher's color 2"
    assert copy.deepcopy(rewriter).rewrite("colour") == "color"
    from_mapping = pickle.loads(pickle.dumps(Rewriter.from_mapping({"(a)": "<$1>"})))
    assert (from_mapping.path, from_mapping.rewrite("a")) == (None, "<a>")


def test_a_rewriter_travels_to_worker_processes():
    rewriter = Rewriter.from_mapping({"(^|\\W)onii-chan\\b": "$1big brother", "-san\\b": ""})
    texts = [f"Onii-chan and Tanaka-san {n}" for n in range(8)]
    context = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=context) as pool:
        assert list(pool.map(rewriter.rewrite, texts)) == rewriter.rewrite_many(texts)


# ------------------------------------------------------------ errors


def regex_reason(key):
    """std::regex's own text for `key`, as the overwrite mode reports it."""
    pathlib.Path("probe.srt").write_text("1\n00:00:01,000 --> 00:00:02,000\nx\n")
    with pytest.raises(RuntimeError) as info:
        cue_rewrite.overwrite_subs("probe.srt", write_words({key: ""}, "probe.json"))
    return str(info.value)


def quoted(key):
    return '"' + key.replace("\\", "\\\\").replace('"', '\\"') + '"'


def make_fifo(name):
    os.mkfifo(name)
    return name


# (words file content, or a callable making the path; key, index, reason or
# its fragment). None for the key: the whole file is at fault.
WORDS_ERRORS = [
    pytest.param(lambda: "missing.json", None, None, "No such file or directory", id="missing"),
    pytest.param(lambda: os.mkdir("dir.json") or "dir.json", None, None, "Is a directory", id="directory"),
    pytest.param(lambda: make_fifo("fifo.json"), None, None, "not a regular file", id="fifo"),
    pytest.param("", None, None, "line 1, column 1: Syntax error: value, object or array expected.", id="empty"),
    pytest.param('{\n  "a": "b",\n  x\n}', None, None, "line 3, column 3: Missing '}' or object member name", id="bad"),
    pytest.param('{"a": ', None, None, "line 1, column 7: ", id="cut-off"),
    pytest.param("[" * 2000, None, None, "Exceeded stackLimit", id="too-deep"),
    pytest.param("[1]", None, None, "the top-level value is an array, not an object", id="array"),
    pytest.param('"colour"', None, None, "the top-level value is a string, not an object", id="string"),
    pytest.param("3", None, None, "the top-level value is a number, not an object", id="number"),
    pytest.param("true", None, None, "the top-level value is a boolean, not an object", id="boolean"),
    pytest.param(
        '{"b": "x", "a": ["b"]}',
        "a",
        0,
        "the value is an array, not a string, number, boolean or null",
        id="array-value",
    ),
    pytest.param(
        '{"a": "x", "b": {"c": 1}}',
        "b",
        1,
        "the value is an object, not a string, number, boolean or null",
        id="object",
    ),
    *[
        pytest.param(json.dumps({"A": "1", "b": "2", **bad}), key, sorted({"A", "b", *bad}).index(key), None, id=p.id)
        for p in BAD_KEYS
        for bad in p.values
        for key in [max(bad, key=len)]
    ],
]


@pytest.mark.parametrize("content,key,index,reason", WORDS_ERRORS)
def test_words_errors_name_the_file_the_key_and_its_position(workdir, content, key, index, reason):
    path = content() if callable(content) else write_words(content)
    with pytest.raises(WordsError) as info:
        Rewriter(path, order="bytes")
    error = info.value
    assert isinstance(error, ValueError)
    assert (error.path, error.key, error.index) == (path, key, index)
    if reason is None:
        reason = regex_reason(key)
    message = str(error)
    assert message.startswith(f"words file {path}: ")
    assert reason in message
    if key is not None:
        assert f"key {quoted(key)} (index {index} in application order): " in message
        assert message.endswith(": " + reason)


@pytest.mark.parametrize(
    "mapping,key,index,reason",
    [
        pytest.param({"b": "", "a": "x", "(": "y"}, "(", 0, None, id="invalid-key"),
        pytest.param({"b": "", "[a": "x"}, "[a", 0, None, id="invalid-bracket"),
        pytest.param({"a": "", "x{2": "x"}, "x{2", 1, None, id="invalid-brace"),
        pytest.param({"a": "", "n": float("nan")}, "n", 1, "the value is not a finite number", id="nan"),
        pytest.param({"inf": float("inf")}, "inf", 0, "the value is not a finite number", id="infinite"),
    ],
)
def test_mapping_errors_name_the_key_and_its_position(workdir, mapping, key, index, reason):
    with pytest.raises(WordsError) as info:
        Rewriter.from_mapping(mapping, order="bytes")
    error = info.value
    assert (error.path, error.key, error.index) == (None, key, index)
    assert str(error) == f"word mapping: key {quoted(key)} (index {index} in application order): " + (
        reason or regex_reason(key)
    )


def test_words_errors_escape_the_key_and_keep_odd_bytes(workdir):
    with pytest.raises(WordsError) as info:
        Rewriter.from_mapping({'(\n"\\': ""})
    assert str(info.value).startswith('word mapping: key "(\\x0a\\"\\\\" (index 0')
    assert info.value.key == '(\n"\\'
    # A words file may hold bytes that are not UTF-8; they come back escaped.
    pathlib.Path("raw.json").write_bytes(b'{"(\xff": ""}')
    with pytest.raises(WordsError) as info:
        Rewriter("raw.json")
    assert info.value.key == "(\udcff"


def test_words_error_is_a_plain_exception_class():
    error = WordsError("message")
    assert (error.path, error.key, error.index) == (None, None, None)
    assert WordsError.__module__ == "c_vernifier" and issubclass(WordsError, ValueError)
    with pytest.raises(WordsError) as info:
        Rewriter.from_mapping({"a": "", "(": ""}, order="bytes")
    again = pickle.loads(pickle.dumps(info.value))
    assert (type(again), str(again), again.key, again.index) == (WordsError, str(info.value), "(", 0)


@pytest.mark.parametrize(
    "words,text,key,index",
    [
        pytest.param({"\\xa9": ""}, "é", "\\xa9", 0, id="half-a-character-removed"),
        pytest.param({"A": "b", "\\xc3": "x"}, "é a", "\\xc3", 1, id="lead-byte-replaced"),
        pytest.param({"\\xc3": "x", "x\\xa9": "é", "z\\xc3": ""}, "éa zé", "z\\xc3", 2, id="the-last-key-to-break-it"),
    ],
)
def test_a_result_that_is_not_utf8_raises_value_error_naming_the_key(workdir, words, text, key, index):
    rewriter = Rewriter.from_mapping(words, order="bytes")
    fragment = f"is not valid UTF-8 after key {quoted(key)} (index {index} in application order)"
    with pytest.raises(ValueError, match=re.escape("Rewritten text " + fragment)):
        rewriter.rewrite(text)
    with pytest.raises(ValueError, match=re.escape("Rewritten text 1 " + fragment)):
        rewriter.rewrite_many(["fine", text])
    with pytest.raises(ValueError, match=re.escape(fragment)):
        rewriter.changes(text)
    with pytest.raises(ValueError, match="is not valid UTF-8"):
        modify_mode(write_words(words), [text])


CALL_ERRORS = [
    pytest.param(lambda: Rewriter(), "Rewriter() takes at least 1 positional argument (0 given)", id="no-path"),
    pytest.param(
        lambda: Rewriter("a", "bytes", "c"), "Rewriter() takes at most 2 positional arguments (3 given)", id="three"
    ),
    pytest.param(lambda: Rewriter("a", words="x"), "Rewriter() got an unexpected keyword argument 'words'", id="kw"),
    pytest.param(lambda: Rewriter(b"words.json"), "path must be str or os.PathLike[str], not bytes", id="bytes"),
    pytest.param(lambda: Rewriter(None), "expected str, bytes or os.PathLike object, not NoneType", id="none"),
    pytest.param(lambda: Rewriter.from_mapping([("a", "b")]), "must be a dict of pattern to replacement", id="list"),
    pytest.param(lambda: Rewriter.from_mapping({1: "b"}), "keys of a word mapping must be str, not int", id="int-key"),
    pytest.param(
        lambda: Rewriter.from_mapping({"a": ["b"]}),
        "the replacement for key 'a' must be str, int, float, bool or None, not list",
        id="list-value",
    ),
    pytest.param(lambda: Rewriter.from_mapping({"a": b"b"}), "not bytes", id="bytes-value"),
    pytest.param(lambda: Rewriter.from_mapping(), "from_mapping() takes at least 1 positional argument", id="none"),
    pytest.param(lambda: REWRITER.rewrite(b"x"), "rewrite() argument 'text' must be str, not bytes", id="bytes-text"),
    pytest.param(lambda: REWRITER.rewrite(None), "rewrite() argument 'text' must be str, not NoneType", id="none"),
    pytest.param(lambda: REWRITER.rewrite(), "rewrite() takes at least 1 positional argument (0 given)", id="no-text"),
    pytest.param(
        lambda: REWRITER.rewrite("x", None, 1), "rewrite() takes at most 2 positional arguments (3 given)", id="three"
    ),
    pytest.param(
        lambda: REWRITER.rewrite(markup="srt"), "rewrite() takes at least 1 positional argument", id="only-markup"
    ),
    pytest.param(
        lambda: REWRITER.rewrite("x", None, markup="srt"), "multiple values for keyword argument 'markup'", id="twice"
    ),
    pytest.param(lambda: REWRITER.rewrite("x", txt="x"), "unexpected keyword argument 'txt'", id="bad-keyword"),
    pytest.param(lambda: REWRITER.changes(1), "changes() argument 'text' must be str, not int", id="changes-int"),
    *[
        pytest.param(lambda text=text: REWRITER.rewrite_many(text), f"iterable of str, not a single {kind}", id=kind)
        for text, kind in [("abc", "str"), (b"abc", "bytes"), (bytearray(b"abc"), "bytearray")]
    ],
    pytest.param(lambda: REWRITER.rewrite_many(3), "'int' object is not iterable", id="not-iterable"),
    pytest.param(
        lambda: REWRITER.rewrite_many(["a", b"b"]), "texts must be str, not bytes (at position 1)", id="bytes-in-batch"
    ),
]
REWRITER = Rewriter.from_mapping({"a": "b"})


@pytest.mark.parametrize("call,message", CALL_ERRORS)
def test_call_errors_are_type_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert message in str(info.value)


def test_surrogates_cannot_be_encoded():
    with pytest.raises(UnicodeEncodeError):
        REWRITER.rewrite("a\udc80")
    with pytest.raises(UnicodeEncodeError):
        REWRITER.rewrite_many(["a", "\ud800"])
    with pytest.raises(UnicodeEncodeError):
        Rewriter.from_mapping({"\ud800": "x"})
    with pytest.raises(ValueError, match="embedded null"):
        Rewriter("words\0.json")


def test_keyword_arguments(workdir):
    rewriter = Rewriter(path=write_words({"a": "b"}))
    assert rewriter.rewrite(text="a") == "b"
    assert rewriter.rewrite_many(texts=["a"]) == ["b"]
    assert rewriter.changes(text="a") == [("a", 1)]
    assert Rewriter.from_mapping(mapping={"a": "c"}).rewrite("a") == "c"


# ------------------------------------------------ strict words and key order

# (words file text, key, index, reason): mistakes the modes' lenient reading lets through.
STRICT_ERRORS = [
    pytest.param(
        '{"a": "b"}\n{"c": "d"}', None, None, "line 2, column 1: text after the top-level object", id="second"
    ),
    pytest.param('{"a": "b"} x', None, None, "line 1, column 12: text after the top-level object", id="word-after"),
    pytest.param('{"b": "x", "": "y"}', "", 0, "the key is empty: it matches between every two characters", id="empty"),
    pytest.param('{"a": "x", "b": "y", "a": "z"}', "a", 0, "the key is given twice", id="twice"),
    pytest.param('{"it\'s\\n": "x", "it\'s\\n": "y"}', "it's\n", 0, "the key is given twice", id="twice-odd-key"),
]


@pytest.mark.parametrize("content,key,index,reason", STRICT_ERRORS)
def test_words_file_mistakes_are_errors_naming_the_key(workdir, content, key, index, reason):
    path = write_words(content)
    with pytest.raises(WordsError) as info:
        Rewriter(path, order="bytes")
    assert (info.value.path, info.value.key, info.value.index) == (path, key, index)
    assert str(info.value).endswith(": " + reason)
    # The modes keep their lenient reading: the first object, the last value of a key.
    modify_mode(path, ["a b"])


def test_words_after_the_object_may_be_blank(workdir):
    assert Rewriter(write_words('{"a": "b"}  \n\n')).keys == ("a",)


def test_an_empty_key_in_a_mapping_is_an_error():
    with pytest.raises(WordsError, match='key "" \\(index 0 in application order\\): the key is empty'):
        Rewriter.from_mapping({"b": "x", "": "y"}, order="bytes")


SHADOWED = {"\\bonii-chan\\b": "big brother", "-chan\\b": "", "^big": "Big"}
SHADOWED_TEXT = "Onii-chan, Yuki-chan!"


def test_keys_apply_in_the_files_own_order_or_in_byte_order(workdir):
    path = write_words(SHADOWED)
    by_bytes, by_file = Rewriter(path, order="bytes"), Rewriter(path)
    assert by_bytes.keys == ("-chan\\b", "\\bonii-chan\\b", "^big")
    assert by_file.keys == tuple(SHADOWED) == Rewriter(path, order="file").keys
    assert by_bytes.rewrite(SHADOWED_TEXT) == "Onii, Yuki!"
    assert by_file.rewrite(SHADOWED_TEXT) == "Big brother, Yuki!"
    assert by_file.changes(SHADOWED_TEXT) == [("\\bonii-chan\\b", 1), ("-chan\\b", 1), ("^big", 1)]
    assert Rewriter.from_mapping(SHADOWED, order="file").keys == by_file.keys == Rewriter.from_mapping(SHADOWED).keys
    assert Rewriter.from_mapping(SHADOWED, order="bytes").keys == by_bytes.keys
    assert pickle.loads(pickle.dumps(by_file)).rewrite(SHADOWED_TEXT) == "Big brother, Yuki!"
    # An error names the key by its position in the order asked for.
    with pytest.raises(WordsError, match=r'key "\(" \(index 1 in application order\)'):
        Rewriter(write_words('{"b": "x", "(": "y"}'), order="file")
    with pytest.raises(ValueError, match="order must be 'bytes' or 'file', not 'alphabetical'"):
        Rewriter(path, order="alphabetical")
    with pytest.raises(ValueError, match="from_mapping\\(\\) order must be"):
        Rewriter.from_mapping(SHADOWED, order=None)
