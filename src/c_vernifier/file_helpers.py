"""Small helpers for reading files and reporting OS errors, shared by the tool's steps."""

from __future__ import annotations

import os
import stat

__all__ = ["FileState", "file_state", "one_line", "read_regular_file", "read_with_state"]

# What tells one version of a file from another: device, inode, size and
# modification time in nanoseconds.
FileState = tuple[int, int, int, int]


def file_state(info: os.stat_result) -> FileState:
    return (info.st_dev, info.st_ino, info.st_size, info.st_mtime_ns)


def read_regular_file(path: str) -> bytes:
    """The bytes of `path`; OSError when it is not a regular file (a FIFO is never waited on)."""
    return read_with_state(path)[0]


def read_with_state(path: str) -> tuple[bytes, FileState]:
    """The bytes of `path` and the state of the file they were read from, as read_regular_file reads them."""
    handle = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    try:
        # checked before the descriptor is wrapped: open() refuses a directory on its own terms
        mode = os.fstat(handle).st_mode
        if not stat.S_ISREG(mode):
            what = "a directory" if stat.S_ISDIR(mode) else "not a regular file"
            raise OSError(0, what, path)
        with open(handle, "rb", closefd=False) as stream:
            data = stream.read()
        return data, file_state(os.fstat(handle))
    finally:
        os.close(handle)


def one_line(error: BaseException) -> str:
    if isinstance(error, OSError) and error.strerror:
        return error.strerror
    text = " ".join(line.strip() for line in str(error).splitlines() if line.strip())
    return text or type(error).__name__
