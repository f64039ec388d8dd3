#!/usr/bin/env bash
# Open-ended fuzzing: builds the fuzz targets and lets each search for new
# inputs for a while. Not part of the test command, which only replays the
# saved inputs (scripts/fuzz_replay.sh).
#
#   bash scripts/fuzz.sh [seconds per target, default 60] [target...]
#
# Text formats and matchers (libFuzzer, clang, address + undefined-behaviour
# sanitizers): srt_modes, ass_modes, words_file, subtitle_core, regex_diff (the
# PCRE2 keys against std::regex). Python objects (atheris, over the
# extension modules built with clang, the same sanitizers and coverage):
# pairing, index, lookup. Prints per target its time, executions, corpus size
# and crashes; exits non-zero on any crash, naming the reproducer.
# Everything is built and kept in build/fuzz/ (or $CV_FUZZ_BUILD); the growing
# corpora live there too, seeded from fuzz/seeds/. Reproducers of one run are
# in crashes/<target>/ there, emptied when the target runs again. Once a
# reproducer's fault is mended, add it to fuzz/seeds/<target>/ so that the
# test command replays it from then on.
source "$(dirname "$0")/common.sh"

SECONDS_PER_TARGET="${1:-60}"
shift || true
# Only the targets named, when some are.
TARGETS=("$@")
wanted() {
    [ ${#TARGETS[@]} -eq 0 ] && return 0
    printf '%s\n' "${TARGETS[@]}" | grep -qx -- "$1"
}
FUZZ="${CV_FUZZ_BUILD:-$ROOT/build/fuzz}"
VENV="$FUZZ/venv"
DEBIAN_PACKAGES+=(clang)
SANITIZE="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
COVERAGE="-fsanitize-coverage=inline-8bit-counters,pc-table,trace-cmp"

ensure_system_packages
mkdir -p "$FUZZ"

# The module targets need the package built for atheris; the engine targets do not.
if wanted pairing || wanted index || wanted lookup; then
    echo "== building the package with sanitizers and coverage for atheris"
    # atheris loads libFuzzer itself unless it is already in the process: one
    # preloaded library holding both the address sanitizer and libFuzzer serves
    # the interpreter and the instrumented modules alike. The sanitizer's start-up
    # hook (preinit) cannot live in a shared library and is left out.
    RUNTIME="$FUZZ/asan_with_fuzzer.so"
    if [ ! -f "$RUNTIME" ]; then
        RT_DIR="$(dirname "$(clang++ -print-file-name=libclang_rt.asan-x86_64.a)")"
        OBJECTS="$(mktemp -d)"
        (cd "$OBJECTS" && ar x "$RT_DIR/libclang_rt.asan-x86_64.a" && ar x "$RT_DIR/libclang_rt.asan_cxx-x86_64.a" \
            && rm -f asan_preinit.cpp.o && ar x "$RT_DIR/libclang_rt.fuzzer_no_main-x86_64.a")
        clang++ -shared -o "$RUNTIME" "$OBJECTS"/*.o -lpthread -ldl -lrt -lm
        rm -rf "$OBJECTS"
    fi
    setup_environment fuzz -C build-dir="$FUZZ/package" -C cmake.define.CMAKE_CXX_COMPILER=clang++ \
        -C "cmake.define.CMAKE_CXX_FLAGS=$SANITIZE $COVERAGE -gline-tables-only" \
        -C "cmake.define.CMAKE_SHARED_LINKER_FLAGS=$SANITIZE -shared-libsan"
    PY="$VENV_PY"
else
    # cmake and ninja from the test environment.
    VENV="${CV_VENV:-$ROOT/.venv}"
    if [ ! -x "$VENV/bin/cmake" ]; then
        echo "error: no cmake in $VENV: run bash scripts/test.sh --quick first" >&2
        exit 1
    fi
fi

echo "== building the libFuzzer targets"
"$VENV/bin/cmake" -S "$ROOT/fuzz" -B "$FUZZ/engine" -G Ninja -DCMAKE_MAKE_PROGRAM="$VENV/bin/ninja" \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
"$VENV/bin/cmake" --build "$FUZZ/engine"

# run_target NAME COMMAND...: fuzzes for SECONDS_PER_TARGET and prints one line.
failed=0
run_target() {
    local name="$1"; shift
    wanted "$name" || return 0
    local corpus="$FUZZ/corpus/$name" crashes="$FUZZ/crashes/$name" log="$FUZZ/$name.log"
    rm -rf "$crashes"
    mkdir -p "$corpus" "$crashes"
    local started=$SECONDS status=0
    "$@" "$corpus" "$ROOT/fuzz/seeds/$name" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" >"$log" 2>&1 || status=$?
    local executions found
    executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    found="$(find "$crashes" -type f | wc -l)"
    printf '%-10s %5ss  %10s executions  %6s corpus inputs  %s crashes\n' \
        "$name" "$((SECONDS - started))" "${executions:-?}" "$(find "$corpus" -type f | wc -l)" "$found"
    if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
        failed=1
        echo "   log: $log"
        find "$crashes" -type f -printf '   reproducer: %p\n'
    fi
}

echo "== fuzzing, ${SECONDS_PER_TARGET}s per target"
# libass and the ASS overwrite mode talk on stdout and stderr; closing them
# keeps the log readable (libFuzzer's own reports still get through). Rerun a
# reproducer as `TARGET FILE` to see a failed check's message.
for target in srt_modes ass_modes words_file subtitle_core regex_diff; do
    run_target "$target" "$FUZZ/engine/fuzz_$target" -close_fd_mask=3
done
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
for target in pairing index lookup; do
    run_target "$target" env LD_PRELOAD="${RUNTIME:-}" "${PY:-}" "$ROOT/fuzz/fuzz_$target.py"
done
exit "$failed"
