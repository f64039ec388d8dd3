"""The words file the tool gives the modes so that they apply the keys in the file's own order."""

import contextlib

from hypothesis import given, settings
from hypothesis import strategies as st

from c_vernifier import Rewriter, key_order
from conftest import EXAMPLES
from test_rewriter import KEY_PIECES, VALUES, modify_mode

TEXTS = ["Onii-chan, Yuki-chan!", "Big brother said baka", "a(b)c", 'quote " and \\ back', "ÉTÉ été"]


def modes_in_file_order(tmp_path, rewriter, texts):
    path = tmp_path / "ordered.json"
    path.write_bytes(key_order.ordered_words(rewriter))
    with contextlib.chdir(tmp_path):
        return modify_mode(str(path), texts)


def test_the_modes_apply_the_example_words_in_the_files_order(tmp_path):
    rewriter = Rewriter(EXAMPLES / "words.json", order="file")
    lines = (EXAMPLES / "ep01.srt").read_text(encoding="utf-8").splitlines()
    texts = [*TEXTS, *(line for line in lines if line and "-->" not in line and not line.isdigit())]
    assert modes_in_file_order(tmp_path, rewriter, texts) == rewriter.rewrite_many(texts)


@settings(max_examples=60, derandomize=True, deadline=None)
@given(
    st.lists(
        st.tuples(st.lists(st.sampled_from(KEY_PIECES), min_size=1, max_size=3).map("".join), st.sampled_from(VALUES)),
        max_size=12,
    ),
)
def test_the_modes_apply_any_keys_in_the_order_given(tmp_path_factory, pairs):
    words = dict(pairs)
    try:
        rewriter = Rewriter.from_mapping(words, order="file")
        expected = rewriter.rewrite_many(TEXTS)
    except ValueError:  # an invalid key, or a result that is not UTF-8
        return
    assert rewriter.keys == tuple(words)
    assert modes_in_file_order(tmp_path_factory.mktemp("order"), rewriter, TEXTS) == expected
