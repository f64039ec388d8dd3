"""Where a rewritten file goes, and putting it there without a half-written file.

By default a result goes beside its input as ``"[Vernified] <name>"`` (modify
mode: ``"[Vernified] <stem>.json"``). ``out`` puts results into another
folder under the input's own name, the tree below each given folder
mirrored; ``template`` names them (``{stem}``, ``{ext}``, ``{name}``);
``in_place`` replaces the input itself, after keeping it as
``<name>.orig`` unless ``backup`` is off.

Every result is first written to a temporary file in its own folder and
then renamed over the final name, so a failure leaves whatever was there
before as it was.
"""

from __future__ import annotations

import contextlib
import os
import shutil
import tempfile
from collections.abc import Iterator
from dataclasses import dataclass

from c_vernifier.discovery import RESULT_TAG, Found

__all__ = ["BACKUP_SUFFIX", "Destination", "TemplateError", "check_template", "place", "result_path"]

BACKUP_SUFFIX = ".orig"
TEMPLATE_FIELDS = ("stem", "ext", "name")


class TemplateError(ValueError):
    pass


@dataclass(frozen=True)
class Destination:
    """How result paths are made; the defaults give ``"[Vernified] <name>"`` beside the input."""

    out: str | None = None
    template: str | None = None
    in_place: bool = False
    backup: bool = True


def check_template(template: str) -> None:
    """Raises TemplateError unless `template` makes a plain file name from the known fields."""
    try:
        name = template.format_map(dict.fromkeys(TEMPLATE_FIELDS, "x"))
    except (KeyError, IndexError, AttributeError) as error:
        raise TemplateError(f"unknown field {error} (known: {{stem}}, {{ext}}, {{name}})") from None
    except ValueError as error:
        raise TemplateError(str(error)) from None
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


def place(data: bytes, target: str, *, like: str | None = None, backup: str | None = None) -> bool:
    """Writes `data` to `target` through a temporary file in the same folder.

    Missing folders are made. `like` is a file whose permission bits the
    result takes (the input, when it is replaced). With `backup`, the file
    at `target` is kept under that name first, unless a backup of that
    name exists already: an earlier one holds the older original and is
    not replaced. Returns whether a backup was made.
    """
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with _temporary_beside(target) as temporary:
        with open(temporary, "wb") as stream:
            stream.write(data)
            stream.flush()
            os.fsync(stream.fileno())
        if like is not None:
            shutil.copymode(like, temporary)
        backed_up = backup is not None and _keep_backup(target, backup)
        try:
            os.replace(temporary, target)
        except BaseException:
            if backup is not None and backed_up:
                os.unlink(backup)
            raise
    return backed_up


@contextlib.contextmanager
def _temporary_beside(target: str) -> Iterator[str]:
    """A new empty file in the folder of `target`, removed unless it was renamed."""
    folder, name = os.path.split(target)
    handle, temporary = tempfile.mkstemp(prefix=f".{name[:200]}.", suffix=".tmp", dir=folder)
    os.close(handle)
    try:
        yield temporary
    finally:
        with contextlib.suppress(FileNotFoundError):
            os.unlink(temporary)


def _keep_backup(target: str, backup: str) -> bool:
    if os.path.lexists(backup):
        return False
    try:
        os.link(target, backup)  # the original stays under both names until the rename
    except OSError:  # a file system without hard links
        with _temporary_beside(backup) as temporary:
            shutil.copy2(target, temporary)
            os.replace(temporary, backup)
    return True
