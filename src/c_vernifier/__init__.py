"""Native subtitle text rewriting (``cue_rewrite``) and cue pairing (``cue_align``).

The two extension modules are imported on demand::

    from c_vernifier import cue_rewrite, cue_align
"""

__version__ = "0.1.0"
