"""Side-by-side benchmark of c_vernifier against its peers.

Run from the project folder: ``python -m bench`` (``--help`` lists the
options), or ``bash scripts/bench.sh``, which sets up the environment first.
"""
