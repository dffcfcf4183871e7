#!/usr/bin/env bash
# Writes the cumulative benchmark files of a made-up fleet, for the store's
# benchmark and its screenshot:
#
#   scripts/store-fleet.sh CLI FOLDER MACHINES FILES BLOCKS
#
# MACHINES machines of five processor classes in turn, each with FILES
# cumulative benchmark files of BLOCKS blocks of every entry of the table
# (as CLI lists them), in FOLDER/mNNN/fN/. Scores follow a fixed
# pseudo-random sequence, so every call writes the same files.
set -euo pipefail
cli=$1 folder=$2 machines=$3 files=$4 blocks=$5
"$cli" list --format csv | tail -n +2 | tr -d '\r' | awk -F, '{ print $2 "\t" $7 }' > "$folder/entries.tsv"
for ((m = 0; m < machines; m++)); do
  for ((f = 0; f < files; f++)); do mkdir -p "$(printf '%s/m%03d/f%d' "$folder" "$m" "$f")"; done
done
awk -F'\t' -v root="$folder" -v machines="$machines" -v files="$files" -v blocks="$blocks" '
  { names[NR] = $1; digits[NR] = $2 }
  END {
    split("Blended_SSE2_Intel_F6_M15 Blended_SSE2_AMD_F15_M65 Yonah AMD_64X2 Northwood", classes, " ")
    seed = 1
    for (m = 0; m < machines; m++) {
      class = classes[m % 5 + 1]
      cpu = sprintf("Test CPU %03d (GenuineIntel, type 0, family 6, model F, stepping 6), 2400.%d MHz, 4 CPU cores, 1 physical CPUs", m, m % 10)
      for (f = 0; f < files; f++) {
        file = sprintf("%s/m%03d/f%d/PosEx_1.6.4_Benchmark_%s.txt", root, m, f, class)
        for (b = 0; b < blocks; b++) {
          printf "[%02d/%02d/26 %02d:%02d:%02d] Running \"quarvel\" benchmark version 1.6.4 with compiler settings: \"R- Q- O+\".\r\n", \
            f % 12 + 1, b % 28 + 1, m % 24, b % 60, f % 60 > file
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
  }' "$folder/entries.tsv"
rm "$folder/entries.tsv"
