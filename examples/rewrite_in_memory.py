"""Rewrites texts held in memory with the example words file, and shows which
keys changed each one.

Run from a directory holding a copy of the example words file.
"""

from c_vernifier import Rewriter, WordsError


def main() -> None:
    try:
        rewriter = Rewriter("words.json")
    except WordsError as error:
        raise SystemExit(f"unusable words file: {error}") from None
    texts = ["Onii-chan, wake up!", "Tanaka-san is already waiting.", "Sensei said so."]
    for text, result in zip(texts, rewriter.rewrite_many(texts)):
        keys = ", ".join(f"{key} ({count}×)" for key, count in rewriter.changes(text))
        print(f"{text!r} -> {result!r}: {keys or 'unchanged'}")


if __name__ == "__main__":
    main()
