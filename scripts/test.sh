#!/usr/bin/env bash
# The test command. Its stages:
#
#   packages     the Debian packages the stages need, when missing
#   setup        .venv with the package (built again only when its sources
#                changed since the last install) and its test, bench and dask extras
#   lint         scripts/lint.sh
#   pytest       the pytest suite against the installed package
#   engine       the C++ engine tests (GoogleTest, through CTest)
#   sanitizers   the pytest suite against both modules built with
#                AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh)
#   fuzz-replay  every fuzzing harness over its saved inputs, with the same
#                sanitizers (scripts/fuzz_replay.sh); no exploration
#   install      the README's install commands, run as written in a copy of
#                the project with a venv of its own
#
#   bash scripts/test.sh            every stage (what CI runs)
#   bash scripts/test.sh --quick    packages, setup, lint, pytest and engine
#   bash scripts/test.sh STAGE...   the stages named (with packages and, for
#                                   lint, pytest, engine and install, setup first)
#
# The full run takes two lanes side by side after the packages: setup, lint,
# pytest, engine and install in one; sanitizers and fuzz-replay, which have a
# venv and a build of their own, in the other. Elsewhere the stages run one
# after the other. A stage's output goes to build/test-logs/STAGE.log and is
# shown whole when the stage ends; a failing stage fails the run and stops the
# other lane. Compiler calls go through ccache (use_compiler_cache), so that no
# configuration is compiled twice in a run. Ends with each stage's wall-clock
# and CPU time (its own and its children's, user and system).
source "$(dirname "$0")/common.sh"
# chromium: a real browser for the tests of the pairing page; clang-tidy for
# the naming check; ccache for the compiler cache
DEBIAN_PACKAGES+=(libgtest-dev chromium clang-tidy ccache)

STAGES=(packages setup lint pytest engine sanitizers fuzz-replay install)
LANES=("setup lint pytest engine install" "sanitizers fuzz-replay")
QUICK=(setup lint pytest engine)
LOGS="$ROOT/build/test-logs"
VENV_PY="$VENV/bin/python"

usage() {
    echo "usage: bash scripts/test.sh [--quick | STAGE...]   (stages: ${STAGES[*]})" >&2
    exit 2
}

# What each stage runs; a stage runs in a subshell of its own with errexit on.
stage_packages() {
    ensure_system_packages
    find_python313 >/dev/null
}

stage_setup() {
    setup_environment test,bench,dask
}

stage_lint() {
    bash "$ROOT/scripts/lint.sh"
}

stage_pytest() {
    # One worker per core: the tests share no files or working folders. The
    # slowest tests are listed: they set the stage's time.
    "$VENV_PY" -m pytest -q -n auto --durations=15 tests
}

stage_engine() {
    local build="$ROOT/build/engine-tests" cxx
    # The compiler of the package's build (pip's build takes the interpreter's
    # unless CXX is set), named the same way, so that the engines come from
    # the compiler cache.
    cxx="${CXX:-$("$VENV_PY" -c 'import sysconfig; print(sysconfig.get_config_var("CXX") or "c++")')}"
    CXX="$cxx" "$VENV/bin/cmake" -S "$ROOT" -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$VENV/bin/ninja" \
        -DCV_PYTHON_MODULES=OFF -DCV_ENGINE_TESTS=ON >/dev/null
    "$VENV/bin/cmake" --build "$build"
    # Each test case works in a temporary folder of its own.
    "$VENV/bin/ctest" --test-dir "$build" --output-on-failure --parallel "$(nproc)"
}

stage_sanitizers() {
    bash "$ROOT/scripts/sanitize.sh" --durations=15
}

stage_fuzz_replay() {
    bash "$ROOT/scripts/fuzz_replay.sh"
}

stage_install() {
    # The copy of the project goes under the compiler cache's base folder, so
    # that its build reuses the set-up's objects.
    CV_README_INSTALL=1 "$VENV_PY" -m pytest -q --basetemp="$CV_BUILD_TMPDIR/install" tests/test_readme_install.py
}

# Reads the output of `times` (run in the shell itself, not in a pipeline or
# a command substitution, whose own children it would count): the CPU seconds,
# user and system, of the shell's children.
cpu_seconds() {
    tail -n 1 | awk '{ for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); c += t[1] * 60 + t[2] } }
        END { printf "%.0f\n", c }'
}

# run_stage NAME: runs the stage with its output in its log, shows the log
# when it ends (whole, one stage at a time) and records its times in
# $LOGS/times as "NAME WALL CPU STATUS". Sets stage_status.
#
# errexit holds inside a stage only when no caller up the chain runs it as
# part of a list or condition: so run_stage and its callers are called as
# plain commands and report through stage_status.
run_stage() {
    local name="$1" log="$LOGS/$1.log" started=$SECONDS wall cpu
    echo "=== stage: $name started" >"$log.started"
    set +e
    (
        (
            set -e
            "stage_${name//-/_}"
        ) >"$log" 2>&1
        status=$?
        times >"$log.cpu"
        exit "$status"
    )
    stage_status=$?
    set -e
    wall=$((SECONDS - started))
    cpu="$(cpu_seconds <"$log.cpu")"
    printf '%s %s %s %s\n' "$name" "$wall" "$cpu" "$stage_status" >>"$LOGS/times"
    {
        flock 9
        echo
        if [ "$stage_status" -eq 0 ]; then
            echo "=== stage: $name (passed in ${wall}s, cpu ${cpu}s)"
            cat "$log"
        else
            echo "=== stage: $name (FAILED in ${wall}s, exit status $stage_status); its output:"
            cat "$log"
            echo "FAILED: stage $name (exit status $stage_status)" >&2
        fi
    } 9>"$LOGS/.show"
}

# Runs the stages one after the other up to the first that fails; sets
# stage_status.
run_in_order() {
    local stage
    for stage in "$@"; do
        run_stage "$stage"
        [ "$stage_status" -eq 0 ] || return 0
    done
}

# Runs each lane (a list of stages) in a process group of its own, side by
# side; the first lane to fail stops the others. Sets stage_status to the
# first failure's status.
lanes=()
stop_lanes() {
    local lane
    for lane in "${lanes[@]}"; do
        kill -TERM -- "-$lane" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
run_lanes() {
    local lane finished status failed=0
    set -m
    for lane in "$@"; do
        # shellcheck disable=SC2086 # a lane is its stage names
        (
            run_in_order $lane
            exit "$stage_status"
        ) &
        lanes+=("$!")
    done
    set +m
    trap 'stop_lanes; exit 130' INT TERM
    while [ ${#lanes[@]} -gt 0 ]; do
        status=0
        wait -n -p finished "${lanes[@]}" || status=$?
        for lane in "${!lanes[@]}"; do
            [ "${lanes[$lane]}" = "$finished" ] && unset 'lanes[lane]'
        done
        lanes=("${lanes[@]}")
        if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
            failed="$status"
            stop_lanes
            lanes=()
        fi
    done
    trap - INT TERM
    stage_status="$failed"
}

# The table of times: every stage that ran, in the order of STAGES; a stage
# stopped because another failed shows as such.
print_times() {
    local stage name wall cpu status
    printf '  %-12s %6s %6s\n' stage wall cpu
    for stage in "${STAGES[@]}"; do
        if read -r name wall cpu status < <(grep "^$stage " "$LOGS/times" 2>/dev/null); then
            printf '  %-12s %5ss %5ss%s\n' "$name" "$wall" "$cpu" "$([ "$status" -eq 0 ] || echo "  FAILED")"
        elif [ -f "$LOGS/$stage.log.started" ]; then
            printf '  %-12s %6s %6s  stopped\n' "$stage" - -
        fi
    done
}

# The stages after packages, one after the other, unless the lanes run.
selected=()
lanes_run=""
case "${1:-}" in
    "") lanes_run=1 ;;
    --quick)
        [ $# -eq 1 ] || usage
        selected=("${QUICK[@]}")
        ;;
    -*) usage ;;
    *)
        for stage in "$@"; do
            printf '%s\n' "${STAGES[@]}" | grep -qxF -- "$stage" || usage
            case "$stage" in
                lint | pytest | engine | install)
                    printf '%s\n' "${selected[@]}" | grep -qx setup || selected+=(setup)
                    ;;
            esac
            printf '%s\n' packages "${selected[@]}" | grep -qxF -- "$stage" || selected+=("$stage")
        done
        ;;
esac

cd "$ROOT"
rm -rf "$LOGS"
mkdir -p "$LOGS"
started=$SECONDS
run_stage packages
if [ "$stage_status" -eq 0 ]; then
    use_compiler_cache
    if [ -n "$lanes_run" ]; then
        run_lanes "${LANES[@]}"
    else
        run_in_order "${selected[@]}"
    fi
fi
times >"$LOGS/run.cpu"
cpu="$(cpu_seconds <"$LOGS/run.cpu")"
echo
if [ "$stage_status" -eq 0 ]; then
    echo "All stages passed in $((SECONDS - started))s (cpu ${cpu}s):"
else
    echo "FAILED after $((SECONDS - started))s (cpu ${cpu}s):" >&2
fi
print_times
compiler_cache_summary
exit "$stage_status"
