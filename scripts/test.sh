#!/usr/bin/env bash
# The test command. Sets up .venv (when the sources changed since the last
# install), then runs its stages in order; the first that fails stops the run.
#
#   lint         scripts/lint.sh, when present
#   pytest       the pytest suite against the installed package
#   engine       the C++ engine tests (GoogleTest, through CTest)
#   sanitizers   the pytest suite against both modules built with
#                AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh)
#   fuzz-replay  every fuzzing harness over its saved inputs, with the same
#                sanitizers (scripts/fuzz_replay.sh); no exploration
#   install      the README's install commands, run as written in a copy of
#                the project with a venv of its own
#
#   bash scripts/test.sh           every stage (what CI runs)
#   bash scripts/test.sh --quick   lint, pytest and the engine tests only
#
# Ends with the time of the set-up and of each stage.
source "$(dirname "$0")/common.sh"
# chromium: a real browser for the tests of the pairing page; clang-tidy for the naming check
DEBIAN_PACKAGES+=(libgtest-dev chromium clang-tidy)

quick=""
case "${1:-}" in
    "") ;;
    --quick) quick=1 ;;
    *)
        echo "usage: bash scripts/test.sh [--quick]" >&2
        exit 2
        ;;
esac

stage_lint() {
    bash "$ROOT/scripts/lint.sh"
}

stage_pytest() {
    # One worker per core: the tests share no files or working folders.
    "$VENV_PY" -m pytest -q -n auto tests
}

stage_engine() {
    local build="$ROOT/build/engine-tests"
    "$VENV/bin/cmake" -S "$ROOT" -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$VENV/bin/ninja" \
        -DCV_PYTHON_MODULES=OFF -DCV_ENGINE_TESTS=ON >/dev/null
    "$VENV/bin/cmake" --build "$build"
    "$VENV/bin/ctest" --test-dir "$build" --output-on-failure
}

stage_sanitizers() {
    bash "$ROOT/scripts/sanitize.sh"
}

stage_fuzz_replay() {
    bash "$ROOT/scripts/fuzz_replay.sh"
}

stage_install() {
    CV_README_INSTALL=1 "$VENV_PY" -m pytest -q tests/test_readme_install.py
}

timings=()
run_stage() {
    local name="$1" started=$SECONDS status
    echo
    echo "=== stage: $name"
    # A subshell of its own, so that errexit holds inside the stage.
    set +e
    (
        set -e
        "stage_${name//-/_}"
    )
    status=$?
    set -e
    timings+=("$(printf '%-12s %4ss' "$name" "$((SECONDS - started))")")
    if [ "$status" -ne 0 ]; then
        echo
        echo "FAILED: stage $name (exit status $status)" >&2
        printf '  %s\n' "${timings[@]}" >&2
        exit "$status"
    fi
}

started=$SECONDS
setup_environment test,bench
timings+=("$(printf '%-12s %4ss' setup "$((SECONDS - started))")")
cd "$ROOT"
run_stage lint
run_stage pytest
run_stage engine
if [ -z "$quick" ]; then
    run_stage sanitizers
    run_stage fuzz-replay
    run_stage install
fi
echo
echo "All stages passed${quick:+ (quick lane: no sanitizer, fuzz-replay or install stage)} in $((SECONDS - started))s:"
printf '  %s\n' "${timings[@]}"
