#!/usr/bin/env bash
# Builds Quarvel when needed (installing missing Debian packages) and starts
# build/bin/quarvel with the given arguments, for instance -C -V to validate
# every candidate unattended. Build messages go to standard error, so that
# standard output carries only what the program prints.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" --target quarvel >&2
exec "$root/build/bin/quarvel" "$@"
