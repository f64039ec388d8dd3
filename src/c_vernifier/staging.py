"""Running the rewriting engine on a private copy of one subtitle file.

The engine names its result after the path it is given, resolves it against
the working directory, and chooses the format by a lower-case ``.srt`` or
``.ass`` ending. So each file is copied into a private folder under such a
name (``EP01.SRT`` as ``EP01.srt``, ``ep01.ssa`` as ``ep01.ass``) and
rewritten there (under a plain name when its own is not UTF-8 or too long
for the engine's result name); the caller takes the result's bytes and puts them where
they belong. The engine also reports problems on the process's own file
descriptors 1 and 2: while a :class:`Stage` is open both go to a temporary
file, so every file's lines stay with that file.
"""

from __future__ import annotations

import contextlib
import json
import os
import stat
import sys
import tempfile
from collections.abc import Callable, Iterator
from types import TracebackType

__all__ = ["EngineFailure", "Stage", "captured_output", "read_regular_file", "working_directory"]

_NO_WORDS = "{}"
# The engine names its result "[Vernified] <stem>.json" at the longest, in
# UTF-8; a stem that cannot be so named is staged under this one.
_RESULT_NAME_EXTRA = len("[Vernified] .json")
_NAME_MAX = 255
_PLAIN_STEM = "subtitle"


class EngineFailure(Exception):
    """The engine wrote no result; the message is its reason on one line."""


class _Captured:
    text = ""


@contextlib.contextmanager
def captured_output() -> Iterator[_Captured]:
    """Sends file descriptors 1 and 2 to a temporary file for the duration."""
    captured = _Captured()
    sys.stdout.flush()
    sys.stderr.flush()
    with tempfile.TemporaryFile() as sink:
        saved = os.dup(1), os.dup(2)
        try:
            os.dup2(sink.fileno(), 1)
            os.dup2(sink.fileno(), 2)
            yield captured
        finally:
            sys.stdout.flush()
            sys.stderr.flush()
            os.dup2(saved[0], 1)
            os.dup2(saved[1], 2)
            os.close(saved[0])
            os.close(saved[1])
            sink.seek(0)
            captured.text = sink.read().decode("utf-8", "replace")


@contextlib.contextmanager
def working_directory(path: str) -> Iterator[None]:
    previous = os.getcwd()
    os.chdir(path)
    try:
        yield
    finally:
        os.chdir(previous)


def read_regular_file(path: str) -> bytes:
    """The bytes of `path`; OSError when it is not a regular file (a FIFO is never waited on)."""
    handle = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    try:
        # checked before the descriptor is wrapped: open() refuses a directory on its own terms
        mode = os.fstat(handle).st_mode
        if not stat.S_ISREG(mode):
            what = "a directory" if stat.S_ISDIR(mode) else "not a regular file"
            raise OSError(0, what, path)
        with open(handle, "rb", closefd=False) as stream:
            return stream.read()
    finally:
        os.close(handle)


def one_line(error: BaseException) -> str:
    if isinstance(error, OSError) and error.strerror:
        return error.strerror
    text = " ".join(line.strip() for line in str(error).splitlines() if line.strip())
    return text or type(error).__name__


def _engine(mode: str) -> Callable[[str, str], str]:
    from c_vernifier import cue_rewrite

    return cue_rewrite.overwrite_subs if mode == "overwrite" else cue_rewrite.cue_rewrite_py


def _staged_stem(stem: str) -> str:
    """`stem` when the engine can take it and name its result after it, else a plain one."""
    try:
        size = len(stem.encode("utf-8"))  # refuses the escapes of bytes that are not UTF-8
    except UnicodeEncodeError:
        return _PLAIN_STEM
    return stem if size + _RESULT_NAME_EXTRA <= _NAME_MAX else _PLAIN_STEM


class Stage:
    """A private folder holding one subtitle file under a name the engine takes.

    Use as a context manager; everything the engine prints meanwhile is
    collected in :attr:`diagnostics`.
    """

    def __init__(self, data: bytes, stem: str, kind: str) -> None:
        self._data = data
        self.name = _staged_stem(stem) + (".srt" if kind == "srt" else ".ass")
        self.diagnostics = ""
        self._stack = contextlib.ExitStack()
        self._folder = ""
        self._captured: _Captured | None = None

    def __enter__(self) -> Stage:
        with contextlib.ExitStack() as stack:
            self._folder = stack.enter_context(tempfile.TemporaryDirectory(prefix="vernify-"))
            with open(os.path.join(self._folder, self.name), "wb") as stream:
                stream.write(self._data)
            self._captured = stack.enter_context(captured_output())
            self._stack = stack.pop_all()
        return self

    def __exit__(
        self, kind: type[BaseException] | None, error: BaseException | None, trace: TracebackType | None
    ) -> None:
        self._stack.close()
        if self._captured is not None:
            self.diagnostics = self._captured.text

    def run(self, mode: str, words: str) -> bytes:
        """The engine's result for the staged file in `mode`, or EngineFailure."""
        try:
            with working_directory(self._folder):
                result = _engine(mode)(self.name, words)
        except Exception as error:  # the engine's exceptions carry its reason
            raise EngineFailure(one_line(error)) from None
        if not result:
            raise EngineFailure("no result written")
        path = os.path.join(self._folder, result)
        try:
            with open(path, "rb") as stream:
                return stream.read()
        finally:
            os.unlink(path)

    def no_words(self) -> str:
        """An empty words file: rewriting with it changes no text."""
        words = os.path.join(self._folder, "no-words.json")
        if not os.path.exists(words):
            with open(words, "w", encoding="utf-8") as stream:
                stream.write(_NO_WORDS)
        return words

    def words(self, data: bytes) -> str:
        """A words file of `data` in the private folder, for this file's runs."""
        words = os.path.join(self._folder, "words.json")
        with open(words, "wb") as stream:
            stream.write(data)
        return words

    def cue_texts(self) -> dict[str, str]:
        """The engine's cue texts (modify mode) as they are."""
        texts: dict[str, str] = json.loads(self.run("modify", self.no_words()))
        return texts
