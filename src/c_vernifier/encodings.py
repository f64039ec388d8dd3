"""Legacy 8-bit subtitle files: choosing their encoding, decoding, encoding back.

A file that starts with a byte order mark says its own encoding, and a file
that is valid UTF-8 is UTF-8, whatever encoding is named: neither is
decoded here. A named encoding is the fallback for the other files; without
one they are refused. With ``"auto"`` chardet and uchardet guess, and a guess
is kept only when both read the file alike (see :func:`guess`).
"""

from __future__ import annotations

import codecs
from dataclasses import dataclass

from c_vernifier import zero_bytes

__all__ = [
    "AUTO",
    "BYTE_ORDER_MARKS",
    "Choice",
    "EncodingProblem",
    "choose",
    "decode",
    "encode_back",
    "guess",
    "has_byte_order_mark",
    "known",
]

AUTO = "auto"
NOT_UTF8_HINT = "not UTF-8: use --encoding auto or --encoding NAME"
# (mark, codec, label), longest marks first: the UTF-32 LE mark begins with the UTF-16 LE one.
BYTE_ORDER_MARKS = (
    (codecs.BOM_UTF32_LE, "utf-32-le", "UTF-32"),
    (codecs.BOM_UTF32_BE, "utf-32-be", "UTF-32"),
    (codecs.BOM_UTF8, "utf-8", "UTF-8"),
    (codecs.BOM_UTF16_LE, "utf-16-le", "UTF-16"),
    (codecs.BOM_UTF16_BE, "utf-16-be", "UTF-16"),
)
_MARKS = tuple(mark for mark, _, _ in BYTE_ORDER_MARKS)


class EncodingProblem(ValueError):
    """A file that cannot be decoded, or a result that cannot be encoded back."""


@dataclass(frozen=True)
class Choice:
    """The encoding a file is read in; None when it is used as it is (UTF-8 or marked)."""

    encoding: str | None
    detected: bool = False

    def describe(self) -> str:
        if self.encoding is None:
            return ""
        return f"read as {self.encoding}" + (" (detected)" if self.detected else "")


def known(name: str) -> str:
    """The codec's own name for `name` (or "auto"); ValueError for an unknown
    one or one that is not a text encoding (``rot13``, ``base64``, ``zlib``)."""
    if name.lower() == AUTO:
        return AUTO
    try:
        info = codecs.lookup(name)
    except LookupError:
        raise ValueError(f"unknown encoding {name!r}") from None
    if not info._is_text_encoding:
        raise ValueError(f"{name!r} is not a text encoding")
    return info.name


def has_byte_order_mark(data: bytes) -> bool:
    return data.startswith(_MARKS)


def choose(data: bytes, requested: str | None) -> Choice:
    """The encoding to read `data` in, for `requested` (a codec name, "auto" or None).

    UTF-8 (with or without its mark) and files with a UTF-16 or UTF-32 mark
    are read as they are; `requested` applies only to other files, which
    raise EncodingProblem without it. A file holding zero bytes is no UTF-8
    text: it is read as the UTF-16 or UTF-32 its zero bytes show when
    `requested` names that or is "auto", and refused otherwise.
    """
    if data.startswith(codecs.BOM_UTF8):
        _require_utf8(data[len(codecs.BOM_UTF8) :], "not UTF-8 after its UTF-8 byte order mark")
        return Choice(None)
    if has_byte_order_mark(data):
        return Choice(None)
    if zero_bytes.first_zero_byte(data) >= 0:
        return _unmarked_wide(data, requested)
    if requested is None:
        _require_utf8(data, NOT_UTF8_HINT)
        return Choice(None)
    try:
        data.decode("utf-8")
    except UnicodeDecodeError:
        pass
    else:
        return Choice(None)
    if requested != AUTO:
        return Choice(requested)
    return Choice(guess(data), detected=True)


def _unmarked_wide(data: bytes, requested: str | None) -> Choice:
    """The choice for `data`, which holds zero bytes and no mark: the UTF-16 or
    UTF-32 its zero bytes show, when `requested` names it (or its family) or
    is "auto"; EncodingProblem otherwise."""
    shown = zero_bytes.unmarked_encoding(data)
    if shown is not None and requested is not None:
        if requested == AUTO:
            return Choice(shown, detected=True)
        if requested in (shown, shown[:6]):  # "utf-16-le" or "utf-16"
            return Choice(shown)
    zero = zero_bytes.first_zero_byte(data)
    line = data.count(b"\n", 0, zero) + 1
    found = f"{shown} without a byte order mark" if shown else "UTF-16 or UTF-32 without a byte order mark?"
    hint = f"; read it with --encoding {shown} or auto" if shown else ""
    raise EncodingProblem(f"line {line}: not UTF-8 text (zero byte at offset {zero}: {found}){hint}")


def _require_utf8(data: bytes, reason: str) -> None:
    try:
        data.decode("utf-8")
    except UnicodeDecodeError as error:
        line = data.count(b"\n", 0, error.start) + 1
        raise EncodingProblem(f"line {line}: {reason}") from None


def guess(data: bytes) -> str:
    """The encoding chardet and uchardet both read `data` (not UTF-8) in, or
    EncodingProblem naming their candidates (see :mod:`c_vernifier.encoding_guess`)."""
    from c_vernifier.encoding_guess import guess as agreed_guess

    return agreed_guess(data)


def decode(data: bytes, encoding: str) -> str:
    """`data` decoded, or EncodingProblem naming the line of the first bad byte."""
    try:
        return data.decode(encoding)
    except UnicodeDecodeError as error:
        line = data.count(b"\n", 0, error.start) + 1
        raise EncodingProblem(
            f"line {line}: byte 0x{data[error.start]:02x} is not {encoding} text ({error.reason})"
        ) from None


def encode_back(text: str, encoding: str, kind: str) -> bytes:
    """A rewritten file's text in its input's encoding.

    A character the encoding cannot hold raises EncodingProblem naming the
    cue: its number in a SubRip file, the line of its event in an ASS script.
    """
    try:
        return text.encode(encoding)
    except UnicodeEncodeError as error:
        where = _cue_at(text, error.start, kind)
        raise EncodingProblem(f"{where}: {text[error.start : error.end]!r} cannot be written in {encoding}") from None


def _cue_at(text: str, position: int, kind: str) -> str:
    lines = text[:position].split("\n")
    if kind == "ass":
        return f"event on line {len(lines)}"
    # SubRip: the cue's number is the line above its time line
    for index in range(len(lines) - 1, 0, -1):
        if "-->" in lines[index]:
            number = lines[index - 1].strip()
            return f"cue {number}" if number.isdigit() else f"cue on line {index + 1}"
    return f"line {len(lines)}"
