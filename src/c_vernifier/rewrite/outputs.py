"""Where a rewritten file goes, and putting it there without a half-written file.

By default a result goes beside its input as ``"[Vernified] <name>"`` (modify
mode: ``"[Vernified] <stem>.json"``). ``out`` puts results into another
folder under the input's own name, the tree below each given folder
mirrored; ``template`` names them (``{stem}``, ``{ext}``, ``{name}``);
``in_place`` replaces the input itself, after keeping it as
``<name>.orig`` unless ``backup`` is off. A file that exists at a result's
name is replaced only with ``force``.

Every result is first written to a temporary file in its own folder and
then renamed to the final name, so a failure leaves whatever was there
before as it was. New results get the mode the umask gives; a replaced
input keeps its mode, owner and group.
"""

from __future__ import annotations

import contextlib
import errno
import os
import re
import secrets
import shutil
import stat
import string
from collections.abc import Iterator
from dataclasses import dataclass
from typing import BinaryIO

from c_vernifier.file_helpers import FileState, file_state
from c_vernifier.rewrite.discovery import RESULT_TAG, Found

__all__ = [
    "BACKUP_SUFFIX",
    "BackupProblem",
    "Destination",
    "InputChanged",
    "ResultExists",
    "TemplateError",
    "check_template",
    "file_identity",
    "place",
    "result_path",
]

BACKUP_SUFFIX = ".orig"
TEMPLATE_FIELDS = ("stem", "ext", "name")
# Bytes of the final name kept in a temporary name: with the dot, the random
# part and the ending it stays far below any file system's limit on a name.
_NAME_IN_TEMPORARY = 100


class TemplateError(ValueError):
    pass


class ResultExists(FileExistsError):
    """A file exists at the result's name and replacing was not asked for."""


class BackupProblem(OSError):
    """The backup cannot be made, or its name is taken by something that is not a regular file."""


class InputChanged(OSError):
    """The file a result was to replace is no longer the one that was read."""


@dataclass(frozen=True)
class Destination:
    """How result paths are made; the defaults give ``"[Vernified] <name>"`` beside the input."""

    out: str | None = None
    template: str | None = None
    in_place: bool = False
    backup: bool = True
    force: bool = False  # replace a file that exists at a result's name (never an input)


def check_template(template: str) -> None:
    """Raises TemplateError unless `template` makes a plain file name from the known fields,
    each given bare: no conversion (``!r``), format spec (``:>8``), attribute or index."""
    try:
        fields = [(field, conversion, spec) for _, field, spec, conversion in string.Formatter().parse(template)]
    except ValueError as error:
        raise TemplateError(str(error)) from None
    for field, conversion, spec in fields:
        if field is None:
            continue
        shown = "{" + field + (f"!{conversion}" if conversion else "") + (f":{spec}" if spec else "") + "}"
        base = re.split(r"[.\[]", field, maxsplit=1)[0]
        if base == "" or base.isdigit():
            raise TemplateError("Format string contains positional fields")
        if base not in TEMPLATE_FIELDS:
            raise TemplateError(f"unknown field {base!r} (known: {{stem}}, {{ext}}, {{name}})")
        if field != base or conversion or spec:
            raise TemplateError(f"{shown}: a field is used as it is, without attributes, conversions or formats")
    name = template.format_map(dict.fromkeys(TEMPLATE_FIELDS, "x"))
    if "/" in name or name in ("", ".", ".."):
        raise TemplateError("must make a file name, without a folder")


def result_name(name: str, mode: str, destination: Destination) -> str:
    """The result's file name for an input named `name`."""
    stem, ending = os.path.splitext(name)
    ext = ".json" if mode == "modify" else ending
    if destination.template is not None:
        return destination.template.format_map({"stem": stem, "ext": ext, "name": name})
    if destination.out is not None:
        return stem + ext
    return RESULT_TAG + stem + ext


def result_path(found: Found, mode: str, destination: Destination) -> str:
    """The path of the result for `found`, relative where the input's or `out` is."""
    if destination.in_place:
        return found.path
    folder, name = os.path.split(found.path)
    if destination.out is not None:
        below = "" if found.root is None else os.path.relpath(os.path.abspath(folder), os.path.abspath(found.root))
        folder = os.path.normpath(os.path.join(destination.out, below))
    return os.path.join(folder, result_name(name, mode, destination))


def file_identity(path: str) -> tuple[object, ...]:
    """What `path` names, links resolved: the file itself when it exists, else its
    folder (itself, when it exists) and name; two paths to one file are equal."""
    try:
        info = os.stat(path)
        return ("file", info.st_dev, info.st_ino)
    except OSError:
        pass
    folder, name = os.path.split(os.path.abspath(path))
    try:
        info = os.stat(folder)
        return ("in", info.st_dev, info.st_ino, name)
    except OSError:
        return ("in", os.path.realpath(folder), name)


def place(
    data: bytes,
    target: str,
    *,
    like: str | None = None,
    backup: str | None = None,
    replace: bool = True,
    unchanged: FileState | None = None,
) -> bool:
    """Writes `data` to `target` through a temporary file in the same folder.

    Missing folders are made. `like` is the file the result stands in for
    (the input, when it is replaced): the result takes its mode, owner and
    group. With `backup`, the file at `target` is kept under that name
    first, made exclusively: a regular file of that name is an earlier
    backup, holds the older original and is kept; anything else of that
    name raises BackupProblem. Without `replace`, an existing `target`
    raises ResultExists. With `unchanged`, the file at `target` must still
    be in that state right before it is replaced, else InputChanged (and a
    backup made for it is removed). Returns whether a backup was made.
    """
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with _temporary_beside(target) as (temporary, handle):
        with open(handle, "wb", closefd=False) as stream:
            stream.write(data)
            stream.flush()
            os.fsync(handle)
        if like is not None:
            _take_ownership_of(handle, os.stat(like))
        backed_up = backup is not None and _keep_backup(target, backup)
        try:
            if unchanged is not None:
                _require_state(target, unchanged)
            if replace:
                os.replace(temporary, target)
            else:
                _link_new(temporary, target, data)
        except BaseException:
            if backup is not None and backed_up:
                os.unlink(backup)
            raise
    return backed_up


def _require_state(target: str, expected: FileState) -> None:
    try:
        state: FileState | None = file_state(os.stat(target))
    except FileNotFoundError:
        state = None
    if state != expected:
        raise InputChanged(errno.ESTALE, "changed while it was being rewritten; nothing was written", target)


def _temporary_name(target: str) -> str:
    folder, name = os.path.split(target)
    # sized in bytes: a name at the file system's limit still gets a temporary
    kept = os.fsdecode(os.fsencode(name)[:_NAME_IN_TEMPORARY])
    return os.path.join(folder, f".{kept}.{secrets.token_hex(6)}.tmp")


@contextlib.contextmanager
def _temporary_beside(target: str) -> Iterator[tuple[str, int]]:
    """A new empty file in the folder of `target` and its descriptor; its name is removed at
    the end (once renamed or linked, the file lives on under the final name).

    Made with mode 0666, so the umask decides, as for any new file.
    """
    while True:
        temporary = _temporary_name(target)
        try:
            handle = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
            break
        except FileExistsError:
            continue
    try:
        yield temporary, handle
    finally:
        os.close(handle)
        with contextlib.suppress(FileNotFoundError):
            os.unlink(temporary)


def _take_ownership_of(handle: int, info: os.stat_result) -> None:
    """Gives the open file the owner, group and mode of `info`, as far as this process may."""
    for owner in (info.st_uid, -1):  # the owner only as root; else the group, when this user is in it
        try:
            os.fchown(handle, owner, info.st_gid)
            break
        except PermissionError:
            continue
    os.fchmod(handle, stat.S_IMODE(info.st_mode))  # after chown, which clears set-id bits


def _link_new(temporary: str, target: str, data: bytes) -> None:
    """Gives the written `temporary` the name `target`, which must not exist yet."""
    try:
        os.link(temporary, target)  # fails on any existing name, links included
    except FileExistsError:
        raise ResultExists(errno.EEXIST, "exists; --force replaces it", target) from None
    except OSError:  # a file system without hard links: write the name itself, exclusively
        _write_new(target, data)


def _write_new(path: str, data: bytes, mode: int = 0o666) -> None:
    try:
        handle = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, mode)
    except FileExistsError:
        raise ResultExists(errno.EEXIST, "exists; --force replaces it", path) from None
    try:
        with open(handle, "wb", closefd=False) as stream:
            stream.write(data)
            stream.flush()
            os.fsync(handle)
    except BaseException:
        os.unlink(path)
        raise
    finally:
        os.close(handle)


def _keep_backup(original: str, backup: str) -> bool:
    """Keeps `original` as `backup`, never replacing anything; False when an earlier backup is there."""
    with open(original, "rb") as source:  # opened first: a later rename over `original` cannot reach it
        try:
            os.link(original, backup)  # the original stays under both names until the rename
        except FileExistsError:
            return _earlier_backup(backup)
        except OSError:  # a file system without hard links, or another device
            try:
                _copy_new(source, backup)
            except FileExistsError:
                return _earlier_backup(backup)
            except OSError as error:
                raise BackupProblem(error.errno, f"cannot be made: {error.strerror}", backup) from None
    return True


def _copy_new(source: BinaryIO, backup: str) -> None:
    info = os.fstat(source.fileno())
    handle = os.open(backup, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
    try:
        with open(handle, "wb", closefd=False) as stream:
            shutil.copyfileobj(source, stream)
            stream.flush()
            os.fsync(handle)
        _take_ownership_of(handle, info)
    except BaseException:
        os.unlink(backup)
        raise
    finally:
        os.close(handle)


def _earlier_backup(backup: str) -> bool:
    """False when `backup` is a regular file (an earlier backup); BackupProblem for anything else."""
    try:
        mode = os.lstat(backup).st_mode
    except FileNotFoundError:  # removed again meanwhile: nothing safe to assume
        mode = 0
    if stat.S_ISREG(mode):
        return False
    if stat.S_ISLNK(mode):
        what = "a symbolic link"
    elif stat.S_ISDIR(mode):
        what = "a folder"
    elif mode == 0:
        what = "gone again"
    else:
        what = "not a regular file"
    raise BackupProblem(errno.EEXIST, f"is {what}, not an earlier backup", backup)
