#!/usr/bin/env bash
# Checks the code style without changing any file: ruff (lint and format) over
# the Python code, mypy --strict over the package (src/), clang-format over the
# project's C++, and clang-tidy's naming check (.clang-tidy) over the C++ files
# changed since the base commit (CV_LINT_BASE, else origin/main, else main;
# every file when there is none).
# Installs the pinned tools into the virtual environment and clang-tidy from
# Debian when they are missing.
#
#   bash scripts/lint.sh              check
#   bash scripts/lint.sh --fix        apply the formatting (ruff, clang-format)
#   bash scripts/lint.sh --all-names  check, with the naming check over every file
source "$(dirname "$0")/common.sh"
# clang-tidy reads the compile commands of a configured build: configuring
# needs the build's own packages.
DEBIAN_PACKAGES+=(clang-tidy libgtest-dev)
ensure_system_packages

RUFF_VERSION=0.17.7
CLANG_FORMAT_VERSION=23.1.5
MYPY_VERSION=2.4.1
TYPES_TQDM_VERSION=4.70.0.20261215

if [ ! -x "$VENV/bin/python" ]; then
    "$(find_python313)" -m venv "$VENV"
fi
tool_version() { "$VENV/bin/$1" --version 2>/dev/null | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -1; }
if [ "$(tool_version ruff)" != "$RUFF_VERSION" ] || [ "$(tool_version clang-format)" != "$CLANG_FORMAT_VERSION" ]; then
    echo "Installing ruff $RUFF_VERSION and clang-format $CLANG_FORMAT_VERSION into $VENV"
    "$VENV/bin/python" -m pip install -q "ruff==$RUFF_VERSION" "clang-format==$CLANG_FORMAT_VERSION"
fi
# mypy reads the package's imports: its stubs for tqdm, and chardet itself.
if [ "$(tool_version mypy)" != "$MYPY_VERSION" ] || ! "$VENV/bin/python" -c 'import chardet, tqdm' 2>/dev/null ||
    [ "$("$VENV/bin/python" -m pip show types-tqdm 2>/dev/null | sed -n 's/^Version: //p')" != "$TYPES_TQDM_VERSION" ]; then
    echo "Installing mypy $MYPY_VERSION and types-tqdm $TYPES_TQDM_VERSION into $VENV"
    "$VENV/bin/python" -m pip install -q "mypy==$MYPY_VERSION" "types-tqdm==$TYPES_TQDM_VERSION" "chardet>=7" "tqdm>=4.60"
fi
if [ ! -x "$VENV/bin/cmake" ] || [ ! -x "$VENV/bin/ninja" ]; then
    "$VENV/bin/python" -m pip install -q "cmake>=3.26" ninja
fi

cd "$ROOT"
PYTHON_PATHS=(src tests bench fuzz examples)
# The C++ files git knows; outside a checkout, every one under the source folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t CPP_FILES < <(git ls-files '*.cpp' '*.h' '*.hpp')
else
    mapfile -t CPP_FILES < <(find modules fuzz tests -name '*.cpp' -o -name '*.h' -o -name '*.hpp' | sort)
fi

mode="${1:-}"
case "$mode" in
    "" | --fix | --all-names) ;;
    *)
        echo "usage: bash scripts/lint.sh [--fix | --all-names]" >&2
        exit 2
        ;;
esac

if [ "$mode" = "--fix" ]; then
    "$VENV/bin/ruff" check --fix "${PYTHON_PATHS[@]}"
    "$VENV/bin/ruff" format "${PYTHON_PATHS[@]}"
    "$VENV/bin/clang-format" -i "${CPP_FILES[@]}"
    exit 0
fi

# The C++ files the naming check covers: with --all-names or without a base
# commit every one, otherwise those changed since the base (committed or not).
names_scope() {
    local base="${CV_LINT_BASE:-}"
    if [ -z "$base" ]; then
        for candidate in origin/main main; do
            if git rev-parse -q --verify "$candidate^{commit}" >/dev/null 2>&1; then
                base="$candidate"
                break
            fi
        done
    fi
    if [ "$mode" = "--all-names" ] || [ -z "$base" ] || ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        printf '%s\n' "${CPP_FILES[@]}"
        return
    fi
    {
        git diff --name-only --diff-filter=d "$(git merge-base "$base" HEAD)" -- '*.cpp' '*.h' '*.hpp'
        git ls-files --others --exclude-standard -- '*.cpp' '*.h' '*.hpp'
    } | sort -u
}

# clang-tidy's naming check over the translation units in scope: the sources
# themselves, and for a header every source that includes it. Compile
# commands come from a configure-only build (build/lint) with every part on.
check_names() {
    local build="$ROOT/build/lint" scope=() units=() file
    mapfile -t scope < <(names_scope)
    echo "== clang-tidy naming (${#scope[@]} files in scope)"
    [ ${#scope[@]} -eq 0 ] && return 0
    "$VENV/bin/cmake" -S "$ROOT" -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$VENV/bin/ninja" \
        -DPython_EXECUTABLE="$VENV/bin/python" -DCV_PYTHON_MODULES=ON -DCV_ENGINE_TESTS=ON -DCV_SANITIZE=ON \
        -DCV_FUZZ_REPLAY=ON >/dev/null || return 1
    local sources=()
    mapfile -t sources < <("$VENV/bin/python" -c 'import json, sys
print("\n".join(sorted({e["file"] for e in json.load(open(sys.argv[1]))})))' "$build/compile_commands.json")
    # A header counts through every source that includes it, also by way of
    # other headers.
    local queue=() seen=" " includer
    for file in "${scope[@]}"; do
        case "$file" in
            *.cpp) printf '%s\n' "${sources[@]}" | grep -qxF "$ROOT/$file" && units+=("$ROOT/$file") ;;
            *) queue+=("$file") ;;
        esac
    done
    while [ ${#queue[@]} -gt 0 ]; do
        file="${queue[0]}"
        queue=("${queue[@]:1}")
        case "$seen" in *" $file "*) continue ;; esac
        seen+="$file "
        while IFS= read -r includer; do
            case "$includer" in
                *.cpp) printf '%s\n' "${sources[@]}" | grep -qxF "$ROOT/$includer" && units+=("$ROOT/$includer") ;;
                *) queue+=("$includer") ;;
            esac
        done < <(grep -lE "#include [<\"]([a-z_]+/)*$(basename "$file")[>\"]" "${CPP_FILES[@]}" || true)
    done
    mapfile -t units < <(printf '%s\n' "${units[@]}" | awk NF | sort -u)
    [ ${#units[@]} -eq 0 ] && return 0
    printf '%s\0' "${units[@]}" | xargs -0 -n 8 -P "$(nproc)" clang-tidy -p "$build" --quiet \
        --header-filter="^$ROOT/(modules|tests|fuzz)/" --warnings-as-errors='*' 2>/dev/null
}

status=0
echo "== ruff check"
"$VENV/bin/ruff" check "${PYTHON_PATHS[@]}" || status=1
echo "== ruff format --check"
"$VENV/bin/ruff" format --check "${PYTHON_PATHS[@]}" || status=1
echo "== mypy --strict src"
"$VENV/bin/mypy" --strict --no-error-summary src/c_vernifier || status=1
echo "== clang-format (${#CPP_FILES[@]} files)"
"$VENV/bin/clang-format" --dry-run --Werror "${CPP_FILES[@]}" || status=1
check_names || status=1
[ "$status" -eq 0 ] && echo "lint: clean"
exit "$status"
