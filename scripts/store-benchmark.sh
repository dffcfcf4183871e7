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

"$cli" list --format csv | tail -n +2 | tr -d '\r' | awk -F, '{ print $2 "\t" $7 }' > "$work/entries.tsv"
mkdir -p "$work"/files/m{000..099}/f{0..9}
awk -F'\t' -v root="$work/files" '
  { names[NR] = $1; digits[NR] = $2 }
  END {
    split("Blended_SSE2_Intel_F6_M15 Blended_SSE2_AMD_F15_M65 Yonah AMD_64X2 Northwood", classes, " ")
    seed = 1
    for (m = 0; m < 100; m++) {
      class = classes[m % 5 + 1]
      cpu = sprintf("Test CPU %03d (GenuineIntel, type 0, family 6, model F, stepping 6), 2400.%d MHz, 4 CPU cores, 1 physical CPUs", m, m % 10)
      for (f = 0; f < 10; f++) {
        file = sprintf("%s/m%03d/f%d/PosEx_1.6.4_Benchmark_%s.txt", root, m, f, class)
        for (b = 0; b < 10; b++) {
          printf "[%02d/%02d/26 %02d:%02d:%02d] Running \"quarvel\" benchmark version 1.6.4 with compiler settings: \"R- Q- O+\".\r\n", \
            f + 1, b + 1, m % 24, b, f > file
          printf "OS: \"Debian GNU/Linux 12 (bookworm) (Linux.6.1.0) #1 SMP\". CPU :\"%s / Intel MMX SSE SSE2 SSE3\".\r\n", cpu > file
          for (e = 1; e <= NR; e++) {
            seed = (seed * 1103515245 + 12345) % 2147483648
            s1 = 20 + e % 37 + seed % 7
            s2 = 15 + e % 23 + int(seed / 7) % 5
            printf "%s\t%s\t%d\t%d\t%d\r\n", names[e], digits[e], s1, s2, s1 + s2 > file
          }
          printf "\r\n" > file
        }
        close(file)
      }
    }
  }' "$work/entries.tsv"
files=("$work"/files/*/*/*.txt)
echo "Generated ${#files[@]} files of 10 blocks of $(wc -l < "$work/entries.tsv") entries" >&2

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
