#!/usr/bin/env bash
# Builds and runs the side-by-side comparison of the candidates with the
# search routines a user would otherwise pick, pinned to one processor (the
# last one this shell may use, or QUARVEL_BENCH_CPU) with the repetitions of
# all figures interleaved in random order, so that a slow phase of the
# machine spreads over all contestants. Extra arguments go to Google
# Benchmark (for instance --benchmark_filter=KiB).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" --target quarvel_peer_bench
cpu=${QUARVEL_BENCH_CPU:-$(taskset -cp $$ | grep -o '[0-9]*$')}
echo "Pinned to processor $cpu; load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2
exec taskset -c "$cpu" "$root/build/bin/quarvel_peer_bench" --benchmark_color=false \
  --benchmark_enable_random_interleaving=true "$@"
