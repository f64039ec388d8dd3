#!/usr/bin/env bash
# Sets everything up, then rewrites the bundled examples in both modes and
# shows the results (written to _example_run/).
source "$(dirname "$0")/common.sh"
setup_environment ""

RUN="$ROOT/_example_run"
rm -rf "$RUN" && mkdir -p "$RUN"
cp "$ROOT"/examples/ep01.srt "$ROOT"/examples/ep01.ass "$ROOT"/examples/words.json "$RUN"/
cd "$RUN"
"$VENV_PY" "$ROOT/examples/show.py"
