#!/usr/bin/env bash
# Checks the code style without changing any file: ruff (lint and format) over
# the Python code, clang-format over the project's C++. Installs the pinned
# tools into the virtual environment when they are missing. To apply the
# formatting instead: `bash scripts/lint.sh --fix`.
source "$(dirname "$0")/common.sh"

RUFF_VERSION=0.17.7
CLANG_FORMAT_VERSION=23.1.5

if [ ! -x "$VENV/bin/python" ]; then
    "$(find_python313)" -m venv "$VENV"
fi
tool_version() { "$VENV/bin/$1" --version 2>/dev/null | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -1; }
if [ "$(tool_version ruff)" != "$RUFF_VERSION" ] || [ "$(tool_version clang-format)" != "$CLANG_FORMAT_VERSION" ]; then
    echo "Installing ruff $RUFF_VERSION and clang-format $CLANG_FORMAT_VERSION into $VENV"
    "$VENV/bin/python" -m pip install -q "ruff==$RUFF_VERSION" "clang-format==$CLANG_FORMAT_VERSION"
fi

cd "$ROOT"
PYTHON_PATHS=(src tests bench fuzz examples)
# The C++ files git knows; outside a checkout, every one under the source folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t CPP_FILES < <(git ls-files '*.cpp' '*.h' '*.hpp')
else
    mapfile -t CPP_FILES < <(find modules fuzz tests -name '*.cpp' -o -name '*.h' -o -name '*.hpp' | sort)
fi

if [ "${1:-}" = "--fix" ]; then
    "$VENV/bin/ruff" check --fix "${PYTHON_PATHS[@]}"
    "$VENV/bin/ruff" format "${PYTHON_PATHS[@]}"
    "$VENV/bin/clang-format" -i "${CPP_FILES[@]}"
    exit 0
fi

status=0
echo "== ruff check"
"$VENV/bin/ruff" check "${PYTHON_PATHS[@]}" || status=1
echo "== ruff format --check"
"$VENV/bin/ruff" format --check "${PYTHON_PATHS[@]}" || status=1
echo "== clang-format (${#CPP_FILES[@]} files)"
"$VENV/bin/clang-format" --dry-run --Werror "${CPP_FILES[@]}" || status=1
[ "$status" -eq 0 ] && echo "lint: clean"
exit "$status"
