#!/usr/bin/env bash
# Runs the benchmark: sets up the environment with the benchmark's peers
# (pysubs2, intervaltree), then times the package against them. Arguments go
# to the benchmark: `bash scripts/bench.sh --quick`, `... --sections pairing,index`.
source "$(dirname "$0")/common.sh"
setup_environment bench

cd "$ROOT"
unset PAIR_MARGIN
exec "$VENV_PY" -m bench "$@"
