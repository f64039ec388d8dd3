"""Keys applied in the words file's own order by the rewriting modes.

The modes apply a words file's keys in their byte order. A copy of the words
whose keys each start with ``(?:(?:NNN){0})``, an empty group holding the
key's position, sorts them in any order wanted without changing what they
match: the group matches nothing and captures nothing.
"""

from __future__ import annotations

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from c_vernifier import Rewriter

__all__ = ["ordered_words"]


def _json_string(raw: bytes) -> bytes:
    """`raw` as a JSON string, its bytes above 0x1f kept as they are (the modes' reader takes them so)."""
    escaped = bytearray(b'"')
    for byte in raw:
        if byte in b'"\\':
            escaped += b"\\" + bytes([byte])
        elif byte < 0x20:
            escaped += b"\\u%04x" % byte
        else:
            escaped.append(byte)
    return bytes(escaped + b'"')


def ordered_words(rewriter: Rewriter) -> bytes:
    """A words file that the modes apply in the order of `rewriter`'s keys."""
    _, (_, words) = rewriter.__reduce__()  # (pattern, replacement) bytes in application order
    width = len(str(max(len(words) - 1, 0)))
    members = [
        _json_string(f"(?:(?:{index:0{width}}){{0}})".encode() + pattern) + b": " + _json_string(replacement)
        for index, (pattern, replacement) in enumerate(words)
    ]
    return b"{" + b", ".join(members) + b"}\n"
