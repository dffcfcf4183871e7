#!/usr/bin/env bash
# Times the results store on a large made-up fleet: 100 machines of five
# processor classes, each with 10 cumulative benchmark files of 10 blocks of
# every entry of the table (1,000 files, 10,000 runs, 810,000 results).
# Imports them into a new SQLite store three times and ranks the store
# three times, each run pinned to one processor (the last one this shell may
# use, or QUARVEL_BENCH_CPU), and prints every time with the minimum, median
# and maximum. The files and stores go to a temporary folder that is removed
# afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" --target quarvel-cli >&2
cli="$root/build/bin/quarvel-cli"
cpu=${QUARVEL_BENCH_CPU:-$(taskset -cp $$ | grep -o '[0-9]*$')}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/files"
"$root/scripts/store-fleet.sh" "$cli" "$work/files" 100 10 10
files=("$work"/files/*/*/*.txt)
echo "Generated ${#files[@]} files of 10 blocks of every entry" >&2

summary() {  # label, times...
  local label=$1
  shift
  printf '%s\n' "$@" | sort -g | awk -v label="$label" '
    { t[NR] = $1 } END { printf "%s: runs %d, min %.2f s, median %.2f s, max %.2f s\n", label, NR, t[1], t[int((NR + 1) / 2)], t[NR] }'
}

echo "Pinned to processor $cpu; load average before $(cut -d' ' -f1-3 /proc/loadavg)"
imports=()
for run in 1 2 3; do
  rm -f "$work"/store.db*
  start=$(date +%s.%N)
  taskset -c "$cpu" "$cli" store import --store "$work/store.db" "${files[@]}" > "$work/import.log"
  imports+=("$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { printf "%.3f", a - b }')")
  echo "import run $run: ${imports[-1]} s ($(tail -n 1 "$work/import.log"))"
done
ranks=()
for run in 1 2 3; do
  start=$(date +%s.%N)
  taskset -c "$cpu" "$cli" store rank --store "$work/store.db" > "$work/rank.txt"
  ranks+=("$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { printf "%.3f", a - b }')")
  echo "rank run $run: ${ranks[-1]} s"
done
summary "import of ${#files[@]} files" "${imports[@]}"
summary "rank" "${ranks[@]}"
echo "store size: $(du -h "$work/store.db" | cut -f1); load average after $(cut -d' ' -f1-3 /proc/loadavg)"
