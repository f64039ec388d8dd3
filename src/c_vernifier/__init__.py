"""Native subtitle text rewriting (``cue_rewrite``) and cue pairing (``cue_align``).

The two extension modules are imported on demand::

    from c_vernifier import cue_rewrite, cue_align

``Rewriter`` (and its ``WordsError``) rewrites texts held in memory with the
same rule, and whole subtitle files held in memory with
``Rewriter.rewrite_subtitle``, which gives a ``SubtitleResult`` of
``SubtitleCue`` records; they are loaded on first use::

    from c_vernifier import Rewriter
"""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from c_vernifier._rewriter import Rewriter as Rewriter
    from c_vernifier._rewriter import SubtitleCue as SubtitleCue
    from c_vernifier._rewriter import SubtitleResult as SubtitleResult
    from c_vernifier._rewriter import WordsError as WordsError

__version__ = "0.1.0"
__all__ = ["Rewriter", "SubtitleCue", "SubtitleResult", "WordsError"]

_FROM_REWRITER = frozenset(__all__)


def __getattr__(name: str) -> object:
    # Importing the package loads no extension module; these load on first use.
    if name in _FROM_REWRITER:
        from c_vernifier import _rewriter

        return getattr(_rewriter, name)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
