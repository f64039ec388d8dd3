# Shared set-up for the project's scripts: system packages, python3.13, and a
# virtual environment with the package installed. Source it; it defines
# `setup_environment <pip extras> [pip install options...]`, which leaves
# `$VENV_PY` pointing at the venv's python.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VENV="${CV_VENV:-$ROOT/.venv}"
DEBIAN_PACKAGES=(g++ pkg-config libass-dev libjsoncpp-dev libgtest-dev)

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
    "$VENV_PY" -m pip install -q --upgrade pip
    echo "Building and installing c_vernifier${extras:+[$extras]}"
    "$VENV_PY" -m pip install -q "$@" "$ROOT${extras:+[$extras]}"
}
