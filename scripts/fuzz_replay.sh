#!/usr/bin/env bash
# Replays every fuzzing harness over its saved inputs, fuzz/seeds/<harness>/
# (the seeds, and the input of every fault found so far), with
# AddressSanitizer and UndefinedBehaviorSanitizer. Explores nothing, so the
# same tree always gives the same verdict; `bash scripts/fuzz.sh SECONDS`
# searches for new inputs.
#
# Engine harnesses (srt_modes, ass_modes, words_file, subtitle_core, regex_diff): built by the normal
# compiler with the replay driver fuzz/replay_main.cpp, in the sanitizer
# build tree (build/sanitize), rebuilt when they change. Module harnesses (pairing, index, lookup): run
# by fuzz/replay.py against the sanitized modules of .venv-sanitize.
source "$(dirname "$0")/common.sh"
SEEDS="$ROOT/fuzz/seeds"
ENGINE_HARNESSES=(srt_modes ass_modes words_file subtitle_core regex_diff)
MODULE_HARNESSES=(pairing index lookup)

setup_sanitized_environment test
enter_sanitizer_environment

# replay NAME COMMAND...: runs COMMAND over the harness's inputs, prints one
# line, and on failure the log (the harnesses and libass talk on both streams).
failed=0
replay() {
    local name="$1" log="$SANITIZE_BUILD/fuzz-replay-$1.log" status=0
    shift
    "$@" "$SEEDS/$name" >"$log" 2>&1 || status=$?
    # The reports are read whatever the exit status: an abort's reason is in them.
    check_sanitizer_reports 2>>"$log" || [ "$status" -ne 0 ] || status=1
    if [ "$status" -eq 0 ]; then
        printf '%-10s %s\n' "$name" "$(tail -n 1 "$log")"
    else
        failed=1
        printf '%-10s FAILED (exit status %s); its output:\n' "$name" "$status"
        sed 's/^/    /' "$log"
        rm -f "$SANITIZER_REPORTS"/*
    fi
}

echo "== replaying the saved inputs of every harness"
for harness in "${ENGINE_HARNESSES[@]}"; do
    replay "$harness" env ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=1" "$SANITIZE_BUILD/fuzz/fuzz_$harness"
done
for harness in "${MODULE_HARNESSES[@]}"; do
    replay "$harness" env LD_PRELOAD="$SANITIZER_PRELOAD" "$VENV_PY" "$ROOT/fuzz/replay.py" "$harness"
done
exit "$failed"
