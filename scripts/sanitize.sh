#!/usr/bin/env bash
# Builds both extension modules with AddressSanitizer and UndefinedBehaviorSanitizer
# into a virtual environment of their own and runs the pytest suite against
# them. Any sanitizer report fails the run, also one from a child process that
# a test started.
#
# CV_SANITIZE_VENV and CV_SANITIZE_BUILD_DIR move the venv and the build tree
# (defaults: .venv-sanitize and build/sanitize); extra arguments go to pytest.
source "$(dirname "$0")/common.sh"
setup_sanitized_environment test
echo "== set up in ${SECONDS}s"
enter_sanitizer_environment
export CV_SANITIZED=1

cd "$ROOT"
echo "== pytest under AddressSanitizer and UndefinedBehaviorSanitizer"
status=0
# The interpreter is not instrumented, so the runtime must be loaded first.
LD_PRELOAD="$SANITIZER_PRELOAD" "$VENV_PY" -m pytest -q -n auto -p no:cacheprovider tests "$@" || status=$?
check_sanitizer_reports
exit "$status"
