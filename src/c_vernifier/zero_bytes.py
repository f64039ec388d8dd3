"""Files without a byte order mark that hold zero bytes.

No subtitle text holds a zero byte, yet such a file is valid UTF-8. The
zero bytes of UTF-16 or UTF-32 text stand in a pattern: the high byte of
nearly every character of Latin text is zero, so in UTF-16 every other byte
is, and in UTF-32 the two high bytes of every fourth pair are.
:func:`unmarked_encoding` reads that pattern; it knows nothing else of
encodings, so any detector may stand beside it.
"""

from __future__ import annotations

__all__ = ["first_zero_byte", "unmarked_encoding"]

# Of the positions where UTF-16 puts a character's high byte, at least this
# share hold zero (timings and Latin text), and at most this share of the
# other positions do (characters such as U+0100 or U+4E00).
_HIGH_ZERO_SHARE = 0.25
_LOW_ZERO_SHARE = 0.05


def first_zero_byte(data: bytes) -> int:
    """The offset of the first zero byte of `data`, -1 for none."""
    return data.find(b"\0")


def unmarked_encoding(data: bytes) -> str | None:
    """The codec ("utf-16-le", "utf-16-be", "utf-32-le", "utf-32-be") whose
    zero bytes `data` shows, or None when they show none of them."""
    if not data or b"\0" not in data:
        return None
    if len(data) % 4 == 0:
        for codec, high, low in (("utf-32-le", 3, 0), ("utf-32-be", 0, 3)):
            if _utf32_pattern(data, high, low):
                return codec
    if len(data) % 2 == 0:
        for codec, high in (("utf-16-le", 1), ("utf-16-be", 0)):
            if _mostly_zero(data[high::2]) and not _often_zero(data[1 - high :: 2]):
                return codec
    return None


def _utf32_pattern(data: bytes, high: int, low: int) -> bool:
    """The top byte of every unit is zero, the next one nearly always, the lowest rarely."""
    second = 2 if high == 3 else 1
    return data[high::4].count(0) * 4 == len(data) and _mostly_zero(data[second::4]) and not _often_zero(data[low::4])


def _mostly_zero(sample: bytes) -> bool:
    return sample.count(0) >= _HIGH_ZERO_SHARE * len(sample)


def _often_zero(sample: bytes) -> bool:
    return sample.count(0) > _LOW_ZERO_SHARE * len(sample)
