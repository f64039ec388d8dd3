# Shared set-up for the project's scripts: system packages, python3.13, and a
# virtual environment with the package installed. Source it; it defines
# `setup_environment <pip extras> [pip install options...]`, which leaves
# `$VENV_PY` pointing at the venv's python, and the sanitizer helpers below.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VENV="${CV_VENV:-$ROOT/.venv}"
# What building the package needs; a script that needs more appends to it.
DEBIAN_PACKAGES=(g++ pkg-config libass-dev libjsoncpp-dev libpcre2-dev libuchardet-dev)
# What the installed package is built from (paths and globs): a change here
# means a rebuild.
PACKAGE_SOURCES=(CMakeLists.txt cmake modules src pyproject.toml)
export PIP_DISABLE_PIP_VERSION_CHECK=1

ensure_system_packages() {
    local missing=()
    for pkg in "${DEBIAN_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "error: missing Debian packages: ${missing[*]}" >&2
        echo "       run this script as root, or install them first: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing Debian packages: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

find_python313() {
    local candidate
    for candidate in python3.13 "$(pyenv root 2>/dev/null)/versions/3.13"*/bin/python3.13 /usr/bin/python3.13; do
        if "$candidate" -c 'import sys; assert sys.version_info[:2] == (3, 13)' >/dev/null 2>&1; then
            command -v "$candidate"
            return 0
        fi
    done
    echo "error: CPython 3.13 not found (tried python3.13, pyenv's 3.13 and /usr/bin/python3.13)" >&2
    exit 1
}

# One digest of the contents of PACKAGE_SOURCES: the files git knows or would
# add (ignored ones left out), or every file outside a git checkout.
source_digest() {
    (
        cd "$ROOT"
        if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
            git ls-files -z --cached --others --exclude-standard -- "${PACKAGE_SOURCES[@]}"
        else
            # shellcheck disable=SC2068 # the globs expand here
            find ${PACKAGE_SOURCES[@]} -type f ! -path '*/__pycache__/*' -print0 2>/dev/null || true
        fi | sort -z | while IFS= read -r -d '' file; do
            # A tracked file deleted from the work tree is simply absent.
            if [ -f "$file" ]; then
                printf '%s %s\n' "$(sha256sum <"$file")" "$file"
            fi
        done
    ) | sha256sum | cut -d' ' -f1
}

# Installs the package with the given extras into the venv, unless the venv
# already holds a build of these very sources, made with the same pip options,
# with those extras installed. The stamp file records what was installed:
# line 1 the digest and options, then one extra per line.
setup_environment() {
    local extras="$1"
    shift
    ensure_system_packages
    local python
    python="$(find_python313)"
    if [ ! -x "$VENV/bin/python" ] || ! "$VENV/bin/python" -c 'import sys; assert sys.version_info[:2] == (3, 13)' 2>/dev/null; then
        echo "Creating virtual environment $VENV with $python"
        rm -rf "$VENV"
        "$python" -m venv "$VENV"
    fi
    VENV_PY="$VENV/bin/python"

    local stamp="$VENV/.c_vernifier-installed" build installed=() extra
    build="$(source_digest) werror=${CV_WERROR:-} $*"
    if [ -f "$stamp" ] && [ "$(head -n 1 "$stamp")" = "$build" ]; then
        mapfile -t installed < <(tail -n +2 "$stamp")
        local missing=""
        for extra in ${extras//,/ }; do
            printf '%s\n' "${installed[@]}" | grep -qx -- "$extra" || missing=1
        done
        if [ -z "$missing" ]; then
            echo "c_vernifier${extras:+[$extras]} is up to date in $VENV"
            return 0
        fi
    else
        installed=()
    fi
    echo "Building and installing c_vernifier${extras:+[$extras]} into $VENV"
    rm -f "$stamp"
    "$VENV_PY" -m pip install -q "$@" "$ROOT${extras:+[$extras]}"
    { printf '%s\n' "$build"; printf '%s\n' "${installed[@]}" ${extras//,/ } | awk NF | sort -u; } >"$stamp"
}

# The sanitizer stages: both modules, and the engine fuzz targets with their
# replay driver, built with AddressSanitizer and UndefinedBehaviorSanitizer in
# a venv and build tree of their own (CV_SANITIZE_VENV, CV_SANITIZE_BUILD_DIR;
# defaults .venv-sanitize and build/sanitize). Sets SANITIZE_BUILD.
setup_sanitized_environment() {
    local extras="$1"
    VENV="${CV_SANITIZE_VENV:-$ROOT/.venv-sanitize}"
    SANITIZE_BUILD="${CV_SANITIZE_BUILD_DIR:-$ROOT/build/sanitize}"
    PACKAGE_SOURCES+=(fuzz/CMakeLists.txt 'fuzz/*.cpp' 'fuzz/*.h')
    # The fuzz targets are used from the build tree: without it, build again.
    [ -f "$SANITIZE_BUILD/CMakeCache.txt" ] || rm -f "$VENV/.c_vernifier-installed"
    setup_environment "$extras" -C "build-dir=$SANITIZE_BUILD" -C cmake.define.CV_SANITIZE=ON \
        -C cmake.define.CV_FUZZ_REPLAY=ON
}

# Sets up the process environment for running sanitized code: SANITIZER_PRELOAD
# (what an uninstrumented interpreter must preload), the sanitizer options and
# a private folder for their reports, removed at exit. Reports go to files
# only: a crash in a child process whose output a test captures would
# otherwise go unseen. Leak checking is off for the interpreter (its own
# allocations still live at exit are not ours); instrumented executables turn
# it on with ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=1" (the last setting of
# an option wins).
enter_sanitizer_environment() {
    # libstdc++ comes right after the runtime: the interpreter does not link
    # it, and ASan finds the real __cxa_throw only in libraries present when
    # it starts.
    SANITIZER_PRELOAD=""
    local library path
    for library in libasan.so libstdc++.so; do
        path="$(g++ -print-file-name="$library")"
        if [ ! -e "$path" ]; then
            echo "error: $library not found (g++ -print-file-name gave '$path')" >&2
            exit 1
        fi
        SANITIZER_PRELOAD="${SANITIZER_PRELOAD:+$SANITIZER_PRELOAD }$(readlink -f "$path")"
    done
    SANITIZER_REPORTS="$(mktemp -d "${TMPDIR:-/tmp}/cv-sanitize-reports.XXXXXX")"
    trap 'rm -rf "$SANITIZER_REPORTS"' EXIT
    export ASAN_OPTIONS="detect_leaks=0:allow_addr2line=1:abort_on_error=1:halt_on_error=1:check_initialization_order=1:log_path=$SANITIZER_REPORTS/asan"
    export UBSAN_OPTIONS="print_stacktrace=1:allow_addr2line=1:halt_on_error=1:abort_on_error=1:log_path=$SANITIZER_REPORTS/ubsan"
    # Object memory from malloc, so that ASan sees overruns of Python objects too.
    export PYTHONMALLOC=malloc
}

# Prints every sanitizer report written so far and fails when there is one.
check_sanitizer_reports() {
    [ -z "$(ls -A "$SANITIZER_REPORTS")" ] && return 0
    local report
    for report in "$SANITIZER_REPORTS"/*; do
        echo "---- sanitizer report $(basename "$report")" >&2
        cat "$report" >&2
    done
    echo "error: the sanitizers reported faults (above)" >&2
    return 1
}

# Routes the compiler calls of every CMake build started from here on (pip's
# builds of the package, the engine tests, the builds in copies of the
# project) through ccache when it is installed, so that a run compiles each
# configuration once: the cache lives in build/ccache, and paths inside the
# project are hashed relative to the build folder, so that a copy of the
# project built below CV_BUILD_TMPDIR (build/tmp, which this sets) hits the
# project's own entries. Clears the cache's counters for
# compiler_cache_summary.
use_compiler_cache() {
    export CV_BUILD_TMPDIR="$ROOT/build/tmp"
    mkdir -p "$CV_BUILD_TMPDIR"
    command -v ccache >/dev/null || return 0
    export CCACHE_DIR="$ROOT/build/ccache" CCACHE_BASEDIR="$ROOT"
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
    ccache --zero-stats >/dev/null
}

# One line: the compiler calls the cache answered and those it compiled
# since use_compiler_cache.
compiler_cache_summary() {
    [ -n "${CCACHE_DIR:-}" ] || return 0
    ccache --print-stats | awk -F'\t' '
        $1 ~ /^(direct|preprocessed)_cache_hit$/ { hits += $2 }
        $1 == "cache_miss" { misses = $2 }
        END { printf "compiler cache (build/ccache): %d compilations reused, %d compiled\n", hits, misses }'
}
