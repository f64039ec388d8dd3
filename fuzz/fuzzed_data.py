"""Values drawn from a fuzz input's bytes, front to back, for the module
harnesses. Both the fuzzer (scripts/fuzz.sh) and the replay runner
(fuzz/replay.py) decode inputs with this class, so a saved input means the
same objects in both. The method names follow atheris's FuzzedDataProvider.

Once the bytes run out every value is the smallest of its kind: False, the
low end of a range, empty text."""

import struct

MAX_CODE_POINT = 0x10FFFF
SURROGATES = range(0xD800, 0xE000)
SPECIAL_FLOATS = [0.0, -0.0, 1.0, -1.0, float("inf"), float("-inf"), float("nan"), 5e-324, 1.7976931348623157e308]


class FuzzedData:
    def __init__(self, data):
        self._data = bytes(data)
        self._at = 0

    def remaining_bytes(self):
        return len(self._data) - self._at

    def _take(self, count):
        piece = self._data[self._at : self._at + count]
        self._at += len(piece)
        return piece

    def _number(self, count):
        return int.from_bytes(self._take(count), "little")

    def ConsumeBool(self):
        return bool(self._number(1) & 1)

    def ConsumeIntInRange(self, low, high):
        if high < low:
            raise ValueError(f"empty range {low}..{high}")
        span = high - low
        return low + self._number((span.bit_length() + 7) // 8) % (span + 1)

    def PickValueInList(self, values):
        if not values:
            raise ValueError("no values to pick from")
        return values[self.ConsumeIntInRange(0, len(values) - 1)]

    def ConsumeBytes(self, count):
        return self._take(count)

    def ConsumeFloat(self):
        if self.ConsumeBool():
            return self.PickValueInList(SPECIAL_FLOATS)
        return struct.unpack("<d", self._take(8).ljust(8, b"\0"))[0]

    def _code_points(self, count):
        # One byte chooses the width: ASCII, the 16-bit plane (surrogates
        # included) or any code point.
        width = self._number(1) % 3
        points = []
        for _ in range(count):
            if self.remaining_bytes() == 0:
                break
            if width == 0:
                points.append(self._number(1) & 0x7F)
            elif width == 1:
                points.append(self._number(2))
            else:
                points.append(self._number(3) % (MAX_CODE_POINT + 1))
        return points

    def ConsumeUnicode(self, count):
        """Up to `count` characters; lone surrogates may appear."""
        return "".join(map(chr, self._code_points(count)))

    def ConsumeUnicodeNoSurrogates(self, count):
        """Up to `count` characters, all encodable as UTF-8."""
        return "".join(chr(p + 0x800 if p in SURROGATES else p) for p in self._code_points(count))
