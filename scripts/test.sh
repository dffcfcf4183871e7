#!/usr/bin/env bash
# Installs what is missing, builds everything (plain and checked variants)
# and runs the whole test suite with CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
QUARVEL_GUI_TEST_TOOLS=1 "$root/scripts/deps.sh"
"$root/scripts/build.sh"
jobs=$(nproc)
cd "$root/build"
ctest --output-on-failure -j "$jobs" "$@"
