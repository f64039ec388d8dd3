#!/usr/bin/env bash
# Builds both extension modules with AddressSanitizer and UndefinedBehaviorSanitizer
# into a virtual environment of their own and runs the pytest suite against
# them. Any sanitizer report fails the run, also one from a child process that
# a test started.
#
# CV_SANITIZE_VENV and CV_SANITIZE_BUILD_DIR move the venv and the build tree
# (defaults: .venv-sanitize and build/sanitize); extra arguments go to pytest.
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export CV_VENV="${CV_SANITIZE_VENV:-$ROOT/.venv-sanitize}"
source "$ROOT/scripts/common.sh"
BUILD_DIR="${CV_SANITIZE_BUILD_DIR:-$ROOT/build/sanitize}"
setup_environment test -C "build-dir=$BUILD_DIR" -C cmake.define.CV_SANITIZE=ON

# The interpreter is not instrumented, so the runtime must be loaded first.
# libstdc++ comes right after it: the interpreter does not link it, and ASan
# finds the real __cxa_throw only in libraries present when it starts.
PRELOAD=""
for library in libasan.so libstdc++.so; do
    path="$(g++ -print-file-name="$library")"
    if [ ! -e "$path" ]; then
        echo "error: $library not found (g++ -print-file-name gave '$path')" >&2
        exit 1
    fi
    PRELOAD="${PRELOAD:+$PRELOAD }$(readlink -f "$path")"
done

# Reports are written to files only: a crash in a child process whose output a
# test captures would otherwise go unseen.
REPORTS="$(mktemp -d "${TMPDIR:-/tmp}/cv-sanitize-reports.XXXXXX")"
trap 'rm -rf "$REPORTS"' EXIT

# Leak checking is off: the interpreter's own allocations still live at exit
# are not ours, and the reference-leak tests cover the modules.
export ASAN_OPTIONS="detect_leaks=0:allow_addr2line=1:abort_on_error=1:halt_on_error=1:check_initialization_order=1:log_path=$REPORTS/asan"
export UBSAN_OPTIONS="print_stacktrace=1:allow_addr2line=1:halt_on_error=1:abort_on_error=1:log_path=$REPORTS/ubsan"
# Object memory from malloc, so that ASan sees overruns of Python objects too.
export PYTHONMALLOC=malloc
export CV_SANITIZED=1

cd "$ROOT"
echo "== pytest under AddressSanitizer and UndefinedBehaviorSanitizer"
status=0
LD_PRELOAD="$PRELOAD" "$VENV_PY" -m pytest -q -p no:cacheprovider tests "$@" || status=$?

if [ -n "$(ls -A "$REPORTS")" ]; then
    for report in "$REPORTS"/*; do
        echo "---- sanitizer report $(basename "$report")" >&2
        cat "$report" >&2
    done
    echo "error: the sanitizers reported faults (above)" >&2
    exit 1
fi
exit "$status"
