#!/usr/bin/env bash
# Runs the whole test suite: pytest against the installed package, then the
# C++ engine tests through CTest.
source "$(dirname "$0")/common.sh"
setup_environment test

cd "$ROOT"
echo "== pytest"
"$VENV_PY" -m pytest -q tests

echo "== engine tests (GoogleTest)"
CMAKE="$VENV/bin/cmake"
BUILD="$ROOT/build/engine-tests"
"$CMAKE" -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_MAKE_PROGRAM="$VENV/bin/ninja" \
    -DCV_PYTHON_MODULES=OFF -DCV_ENGINE_TESTS=ON >/dev/null
"$CMAKE" --build "$BUILD"
"$VENV/bin/ctest" --test-dir "$BUILD" --output-on-failure
