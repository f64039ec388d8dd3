#!/usr/bin/env bash
# Sets everything up, then runs vernify over a copy of the bundled examples
# (in _example_run/): both rewriting modes, then the pairing of the two tracks.
source "$(dirname "$0")/common.sh"
setup_environment ""

RUN="$ROOT/_example_run"
rm -rf "$RUN" && cp -r "$ROOT/examples" "$RUN"
cd "$RUN"
VERNIFY="$VENV/bin/vernify"

show() {
    echo
    echo "=== $1"
    cat "$1"
    echo
}

echo "\$ vernify overwrite words.json ep01.srt ep01.ass"
"$VERNIFY" overwrite words.json ep01.srt ep01.ass
show "[Vernified] ep01.srt"
show "[Vernified] ep01.ass"

echo
echo "\$ vernify modify words.json ep01.srt"
"$VERNIFY" modify words.json ep01.srt
show "[Vernified] ep01.json"

echo
echo "\$ vernify pair ep01.srt ep01.ass --format table"
"$VERNIFY" pair ep01.srt ep01.ass --format table
