#!/usr/bin/env bash
# Runs the whole test suite: pytest against the installed package, the C++
# engine tests through CTest, then pytest again against modules built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of every
# fuzzing harness (CV_FUZZ_SECONDS each, default 60). Each stage is a function;
# a failing stage stops the run.
source "$(dirname "$0")/common.sh"

stage_pytest() {
    echo "== pytest"
    "$VENV_PY" -m pytest -q tests
}

stage_engine_tests() {
    echo "== engine tests (GoogleTest)"
    local cmake="$VENV/bin/cmake"
    local build="$ROOT/build/engine-tests"
    "$cmake" -S "$ROOT" -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$VENV/bin/ninja" \
        -DCV_PYTHON_MODULES=OFF -DCV_ENGINE_TESTS=ON >/dev/null
    "$cmake" --build "$build"
    "$VENV/bin/ctest" --test-dir "$build" --output-on-failure
}

stage_fuzzing() {
    echo "== fuzzing (a short run of every harness)"
    bash "$ROOT/scripts/fuzz.sh" "${CV_FUZZ_SECONDS:-60}"
}

stage_sanitizers() {
    echo "== sanitizers"
    bash "$ROOT/scripts/sanitize.sh"
}

setup_environment test,bench
cd "$ROOT"
stage_pytest
stage_engine_tests
stage_sanitizers
stage_fuzzing
