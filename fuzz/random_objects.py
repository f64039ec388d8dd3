"""Random Python objects for the module harnesses, drawn from a fuzz input
(fuzzed_data.FuzzedData): mostly well-formed values, with odd types, subclasses and
objects whose conversions misbehave mixed in."""

import gc
import sys

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1


class FuzzError(Exception):
    """Raised by the objects below; the modules must pass it on unchanged."""


class IntSub(int):
    pass


class StrSub(str):
    pass


class DictSub(dict):
    pass


class OddInt:
    """__int__ returning what it was given, or raising."""

    def __init__(self, result):
        self.result = result

    def __int__(self):
        if isinstance(self.result, BaseException):
            raise self.result
        return self.result


class OddText:
    """An encode() returning what it was given, or raising."""

    def __init__(self, result):
        self.result = result

    def encode(self, *args):
        if isinstance(self.result, BaseException):
            raise self.result
        return self.result


class OddItems:
    """An items() returning what it was given, or raising."""

    def __init__(self, result):
        self.result = result

    def items(self):
        if isinstance(self.result, BaseException):
            raise self.result
        return self.result


class Mapping:
    """A mapping that is not a dict."""

    def __init__(self, data):
        self.data = data

    def __getitem__(self, key):
        return self.data[key]

    def keys(self):
        return self.data.keys()

    def __len__(self):
        return len(self.data)


def time(fdp, near_limits):
    """A time on a coarse grid (equal lengths, distances of exactly the
    margin) or near the 32-bit limits."""
    if near_limits:
        edge = fdp.PickValueInList([INT32_MIN, INT32_MIN + 1000, -1000, 0, 1000, INT32_MAX - 1000, INT32_MAX])
        return min(max(edge + fdp.ConsumeIntInRange(-1001, 1001), INT32_MIN), INT32_MAX)
    return 250 * fdp.ConsumeIntInRange(-4, 80) + fdp.PickValueInList([-1, 0, 0, 1])


def text(fdp):
    """A str that encodes as UTF-8."""
    return fdp.ConsumeUnicodeNoSurrogates(fdp.ConsumeIntInRange(0, 8))


def cue(fdp, near_limits, k):
    return {
        "start": time(fdp, near_limits),
        "end": time(fdp, near_limits),
        "text": text(fdp),
        "original": f"o{k}",
        "nl": fdp.ConsumeIntInRange(-3, 3),
    }


def track(fdp, near_limits):
    cues = [cue(fdp, near_limits, k) for k in range(fdp.ConsumeIntInRange(0, 8))]
    return sorted(cues, key=lambda c: c["start"]) if fdp.ConsumeBool() else cues


def odd_value(fdp, depth=0):
    """Any of many kinds of object, nested up to a small depth."""
    kind = fdp.ConsumeIntInRange(0, 21 if depth < 2 else 15)
    if kind == 0:
        return None
    if kind == 1:
        return fdp.ConsumeBool()
    if kind == 2:
        return fdp.ConsumeIntInRange(INT32_MIN, INT32_MAX)
    if kind == 3:
        return fdp.PickValueInList([INT32_MAX + 1, INT32_MIN - 1, 2**63, -(2**63) - 1, 2**64, 10**30])
    if kind == 4:
        return fdp.ConsumeFloat()
    if kind == 5:
        return fdp.ConsumeUnicode(fdp.ConsumeIntInRange(0, 6))  # lone surrogates too
    if kind == 6:
        return fdp.ConsumeBytes(fdp.ConsumeIntInRange(0, 6))
    if kind == 7:
        return bytearray(fdp.ConsumeBytes(fdp.ConsumeIntInRange(0, 6)))
    if kind == 8:
        return IntSub(fdp.ConsumeIntInRange(-5, 5))
    if kind == 9:
        return StrSub(text(fdp))
    if kind == 10:
        return OddInt(fdp.PickValueInList([3, True, IntSub(4), 2**40, "7", None, 1.5, FuzzError("int")]))
    if kind == 11:
        return OddText(fdp.PickValueInList([b"ok", bytearray(b"ba"), "str", None, 5, FuzzError("encode")]))
    if kind == 12:
        return OddItems(
            fdp.PickValueInList(
                [[], [("k", "v")], [("k",)], [(1, 2, 3)], None, 5, iter([("k", {})]), FuzzError("items")]
            )
        )
    if kind == 13:
        return object()
    if kind == 14:
        return text(fdp)
    if kind == 15:
        return fdp.ConsumeIntInRange(-3, 3)
    if kind == 16:
        return [odd_value(fdp, depth + 1) for _ in range(fdp.ConsumeIntInRange(0, 3))]
    if kind == 17:
        return tuple(odd_value(fdp, depth + 1) for _ in range(fdp.ConsumeIntInRange(0, 3)))
    if kind == 18:
        return {odd_key(fdp): odd_value(fdp, depth + 1) for _ in range(fdp.ConsumeIntInRange(0, 3))}
    if kind == 19:
        return DictSub({odd_key(fdp): odd_value(fdp, depth + 1) for _ in range(fdp.ConsumeIntInRange(0, 3))})
    if kind == 20:
        return Mapping({odd_key(fdp): odd_value(fdp, depth + 1) for _ in range(fdp.ConsumeIntInRange(0, 3))})
    return iter([odd_value(fdp, depth + 1) for _ in range(fdp.ConsumeIntInRange(0, 3))])


def odd_key(fdp):
    """Mostly the names the modules read, sometimes something else."""
    return fdp.PickValueInList(
        ["start", "end", "text", "original", "nl", "reference", "honorifics", "forms", "", text(fdp), 1, None, b"start"]
    )


def spoil(fdp, mapping):
    """Changes, removes or adds one key of `mapping` (a dict) in place."""
    action = fdp.ConsumeIntInRange(0, 2)
    keys = list(mapping)
    if action == 0 and keys:
        mapping[fdp.PickValueInList(keys)] = odd_value(fdp)
    elif action == 1 and keys:
        del mapping[fdp.PickValueInList(keys)]
    else:
        mapping[odd_key(fdp)] = odd_value(fdp)


def refcounts(objects):
    """Reference counts of `objects` with no garbage left: earlier inputs leave
    cycles (exceptions, their tracebacks and frames) that hold shared objects
    such as interned names, and the collector could free them at any point
    between two counts."""
    gc.collect()
    return [sys.getrefcount(o) for o in objects]
