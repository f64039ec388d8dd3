"""find_key_by_string_wrapper: which entry of the category "honorifics" lists
a string in a named list, with the nested dictionaries converted on every
call."""

import collections

import pytest

from c_vernifier import cue_rewrite

find = cue_rewrite.find_key_by_string_wrapper

SAN = {"honorifics": {"san": {"forms": ["-san", "san"]}}}
AB = {"honorifics": {"a": {"x": ["1"], "y": ["2"]}, "b": {"x": ["3"]}}}


class Items:
    """A level that is no dict, walked through items()."""

    def __init__(self, result):
        self.result = result

    def items(self):
        return self.result


# ------------------------------------------------------------------ lookups

LOOKUP_CASES = [
    pytest.param(SAN, "san", "forms", "san", id="found"),
    pytest.param(SAN, "-san", "forms", "san", id="found-first-element"),
    pytest.param(SAN, "san", "other", "", id="no-such-list"),
    pytest.param(AB, "2", "y", "a", id="list-y-of-a"),
    pytest.param(AB, "3", "x", "b", id="list-x-of-b"),
    pytest.param(AB, "3", "y", "", id="entry-without-the-list-is-skipped"),
    pytest.param({"honorifics": {"a": {"x": ["san"], "y": []}}}, "san", "y", "", id="only-the-named-list"),
    pytest.param({}, "san", "forms", "", id="empty-dictionary"),
    pytest.param({"titles": SAN["honorifics"]}, "san", "forms", "", id="other-category-ignored"),
    pytest.param({"Honorifics": SAN["honorifics"]}, "san", "forms", "", id="category-name-exact"),
    pytest.param({"honorifics": {}}, "san", "forms", "", id="no-entries"),
    pytest.param({"honorifics": {"e": {"l": ["San"]}}}, "san", "l", "", id="case-exact"),
    pytest.param({"honorifics": {"e": {"l": ["san-", "san ", " san"]}}}, "san", "l", "", id="no-partial-match"),
    pytest.param({"honorifics": {"e": {"l": ["x", ""]}}}, "", "l", "e", id="empty-target-matches-empty"),
    pytest.param({"honorifics": {"e": {"l": ["x"]}}}, "", "l", "", id="empty-target-matches-nothing-else"),
    pytest.param({"honorifics": {"": {"l": ["x"]}}}, "x", "l", "", id="empty-entry-name"),
    pytest.param({"honorifics": {"e": {"": ["x"]}}}, "x", "", "e", id="empty-list-name"),
    pytest.param({"honorifics": {"さん": {"形": ["様", "さん"]}}}, "さん", "形", "さん", id="non-ascii"),
    pytest.param({"honorifics": {"e": {"l": ["e\u0301"]}}}, "\u00e9", "l", "", id="no-normalisation"),
    pytest.param({"honorifics": {"e": {"l": ["a\0b"]}}}, "a\0b", "l", "e", id="zero-character"),
    pytest.param({"honorifics": {"e": {"l": "san"}}}, "a", "l", "e", id="str-list-is-characters"),
    pytest.param({"honorifics": {"e": {"l": "san"}}}, "san", "l", "", id="str-list-not-whole"),
    pytest.param({"honorifics": {"e": {"l": ("x", "y")}}}, "y", "l", "e", id="tuple-list"),
    pytest.param({"honorifics": {"e": {"l": iter(["x", "y"])}}}, "y", "l", "e", id="iterator-list"),
    pytest.param({"honorifics": {"e": {"l": {"y": 1}}}}, "y", "l", "e", id="dict-list-gives-its-keys"),
]


@pytest.mark.parametrize("dictionary,target,search,expected", LOOKUP_CASES)
def test_lookup(dictionary, target, search, expected):
    assert find(dictionary, target, search) == expected


def test_keyword_arguments():
    assert find(search_array="forms", py_dictionary=SAN, target_string="san") == "san"


def test_later_of_two_equal_keys_wins():
    class Key(str):
        # Two distinct keys that encode alike.
        def encode(self, *args):
            return b"same"

    levels = {"honorifics": Items([(Key("one"), {"l": ["x"]}), (Key("two"), {"m": ["x"]})])}
    # Both entries become "same"; the second replaced the first, so only its
    # list "m" is left.
    assert find(levels, "x", "l") == ""
    assert find(levels, "x", "m") == "same"


def test_dictionary_is_converted_anew_on_every_call():
    dictionary = {"honorifics": {"san": {"forms": ["san"]}}}
    assert find(dictionary, "san", "forms") == "san"
    dictionary["honorifics"]["sama"] = dictionary["honorifics"].pop("san")
    assert find(dictionary, "san", "forms") == "sama"


def test_arguments_are_left_as_they_were():
    dictionary = {"honorifics": {"san": {"forms": ["-san", "san"]}}, "other": {}}
    copy = {"honorifics": {"san": {"forms": ["-san", "san"]}}, "other": {}}
    find(dictionary, "san", "forms")
    assert dictionary == copy


# ---------------------------------------------------------- level walking

WALK_CASES = [
    pytest.param(Items([("a", {"x": ["1"]})]), id="list"),
    pytest.param(Items((("a", {"x": ["1"]}),)), id="tuple"),
    pytest.param(Items(iter([("a", {"x": ["1"]})])), id="iterator"),
    pytest.param(Items([["a", {"x": ["1"]}]]), id="list-pairs"),
    pytest.param(Items([iter(["a", {"x": ["1"]}])]), id="iterator-pairs"),
    pytest.param(Items(p for p in [("a", {"x": ["1"]})]), id="generator"),
    pytest.param(collections.OrderedDict(a={"x": ["1"]}), id="dict-subclass"),
    pytest.param({"a": Items([("x", ["1"])])}, id="third-level-items"),
    pytest.param({"a": collections.OrderedDict(x=["1"])}, id="third-level-dict-subclass"),
]


@pytest.mark.parametrize("entries", WALK_CASES)
def test_nested_levels_walk_through_items(entries):
    assert find({"honorifics": entries}, "1", "x") == "a"


@pytest.mark.parametrize(
    "entries,exc_type,message",
    [
        pytest.param(
            Items([("a", {"x": ["1"]}, 3)]), ValueError, "too many values to unpack (expected 2)", id="tuple-of-three"
        ),
        pytest.param(Items([("a",)]), ValueError, "need more than 1 value to unpack", id="tuple-of-one"),
        pytest.param(Items([()]), ValueError, "need more than 0 values to unpack", id="empty-tuple"),
        pytest.param(Items([["a", {}, 3]]), ValueError, "too many values to unpack (expected 2)", id="list-of-three"),
        pytest.param(Items(["a"]), ValueError, "need more than 1 value to unpack", id="one-character-string"),
        pytest.param(Items(["abc"]), ValueError, "too many values to unpack (expected 2)", id="three-character-string"),
        pytest.param(Items([None]), TypeError, "'NoneType' object is not iterable", id="none-item"),
        pytest.param(Items([5]), TypeError, "'int' object is not iterable", id="int-item"),
        pytest.param(Items(None), TypeError, "'NoneType' object is not iterable", id="items-gives-none"),
        pytest.param(None, AttributeError, "'NoneType' object has no attribute 'items'", id="none-entries"),
        pytest.param({"a": None}, AttributeError, "'NoneType' object has no attribute 'items'", id="none-lists"),
        pytest.param({"a": {"x": None}}, TypeError, "'NoneType' object is not iterable", id="none-list"),
        pytest.param({"a": {"x": 5}}, TypeError, "'int' object is not iterable", id="int-list"),
        pytest.param(5, AttributeError, "'int' object has no attribute 'items'", id="int-entries"),
        pytest.param(["a"], AttributeError, "'list' object has no attribute 'items'", id="list-entries"),
        pytest.param({"a": "xy"}, AttributeError, "'str' object has no attribute 'items'", id="str-lists"),
        pytest.param({1: {}}, AttributeError, "'int' object has no attribute 'encode'", id="int-key"),
        pytest.param({b"a": {}}, AttributeError, "'bytes' object has no attribute 'encode'", id="bytes-key"),
        pytest.param({"a": {"x": [1]}}, AttributeError, "'int' object has no attribute 'encode'", id="int-element"),
        pytest.param(
            {"a": {None: []}}, AttributeError, "'NoneType' object has no attribute 'encode'", id="none-list-name"
        ),
        pytest.param({"\ud800": {}}, UnicodeEncodeError, "surrogates not allowed", id="surrogate-entry-name"),
        pytest.param(
            {"a": {"x": ["ok", "\udcff"]}}, UnicodeEncodeError, "surrogates not allowed", id="surrogate-element"
        ),
    ],
)
def test_conversion_errors(entries, exc_type, message):
    with pytest.raises(exc_type) as info:
        find({"honorifics": entries}, "1", "x")
    assert type(info.value) is exc_type
    assert message in str(info.value)
    if exc_type is not UnicodeEncodeError:
        assert str(info.value) == message


def test_items_error_propagates_unchanged():
    class Broken:
        def items(self):
            raise KeyError("from items")

    with pytest.raises(KeyError, match="from items"):
        find({"honorifics": Broken()}, "1", "x")


def test_encode_must_give_bytes():
    class Key(str):
        def encode(self, *args):
            return "not bytes"

    with pytest.raises(TypeError):
        find({Key("honorifics"): {}}, "1", "x")


@pytest.mark.parametrize("encoded", [b"honorifics", bytearray(b"honorifics")], ids=["bytes", "bytearray"])
def test_encode_result_may_be_bytes_or_bytearray(encoded):
    class Key(str):
        def encode(self, *args):
            assert args == ("utf-8",)
            return encoded

    assert find({Key("anything"): {"e": {"l": ["x"]}}}, "x", "l") == "e"


@pytest.mark.parametrize("where", ["categories", "entries", "lists"])
def test_dictionary_changing_size_during_conversion(where):
    dictionary = {"honorifics": {"e": {"l": ["x"]}}}
    grows = {"categories": dictionary, "entries": dictionary["honorifics"], "lists": dictionary["honorifics"]["e"]}[
        where
    ]

    class Key(str):
        def encode(self, *args):
            grows[f"added-{len(grows)}"] = {}
            return str.encode(self, *args)

    grows[Key("k")] = {} if where != "lists" else []
    with pytest.raises(RuntimeError) as info:
        find(dictionary, "x", "l")
    assert str(info.value) == "dictionary changed size during iteration"


# ------------------------------------------------------------ argument types

TYPE_CASES = [
    pytest.param(
        collections.OrderedDict(SAN),
        "san",
        "forms",
        "py_dictionary",
        "dict",
        "collections.OrderedDict",
        id="dict-subclass",
    ),
    pytest.param(
        collections.defaultdict(dict, SAN),
        "san",
        "forms",
        "py_dictionary",
        "dict",
        "collections.defaultdict",
        id="defaultdict",
    ),
    pytest.param([("honorifics", {})], "san", "forms", "py_dictionary", "dict", "list", id="list"),
    pytest.param(SAN, b"san", "forms", "target_string", "str", "bytes", id="bytes-target"),
    pytest.param(SAN, 5, "forms", "target_string", "str", "int", id="int-target"),
    pytest.param(
        SAN, "san", type("Name", (str,), {})("forms"), "search_array", "str", "Name", id="str-subclass-search"
    ),
    pytest.param(SAN, "san", ["forms"], "search_array", "str", "list", id="list-search"),
    # tested in argument order, before any conversion
    pytest.param({"honorifics": None}, 5, b"x", "target_string", "str", "int", id="first-wrong-argument"),
    pytest.param(None, "san", 5, "search_array", "str", "int", id="none-dictionary-passes-type-test"),
]


@pytest.mark.parametrize("dictionary,target,search,param,expected_type,given_type", TYPE_CASES)
def test_argument_types(dictionary, target, search, param, expected_type, given_type):
    with pytest.raises(TypeError) as info:
        find(dictionary, target, search)
    assert str(info.value) == f"Argument '{param}' has incorrect type (expected {expected_type}, got {given_type})"


NONE_ENCODE = "descriptor 'encode' for 'str' objects doesn't apply to a 'NoneType' object"


@pytest.mark.parametrize(
    "dictionary,target,search,exc_type,message",
    [
        pytest.param(
            None, "san", "forms", AttributeError, "'NoneType' object has no attribute 'items'", id="dictionary"
        ),
        pytest.param(
            None, None, None, AttributeError, "'NoneType' object has no attribute 'items'", id="dictionary-first"
        ),
        pytest.param(SAN, None, "forms", TypeError, NONE_ENCODE, id="target"),
        pytest.param(SAN, "san", None, TypeError, NONE_ENCODE, id="search"),
        # the dictionary is converted before the strings are encoded
        pytest.param(
            {"honorifics": {"e": None}},
            None,
            None,
            AttributeError,
            "'NoneType' object has no attribute 'items'",
            id="dictionary-converted-first",
        ),
        pytest.param(SAN, "\ud800", None, UnicodeEncodeError, None, id="target-before-search"),
        pytest.param(SAN, "san", "\udfff", UnicodeEncodeError, None, id="surrogate-search"),
    ],
)
def test_none_and_unencodable_arguments(dictionary, target, search, exc_type, message):
    with pytest.raises(exc_type) as info:
        find(dictionary, target, search)
    assert type(info.value) is exc_type
    if message is not None:
        assert str(info.value) == message
