#!/usr/bin/env bash
# Builds and runs the side-by-side comparison of the candidates with the
# search routines a user would otherwise pick; extra arguments go to Google
# Benchmark (for instance --benchmark_filter=KiB).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" --target quarvel_peer_bench
exec "$root/build/bin/quarvel_peer_bench" --benchmark_color=false "$@"
