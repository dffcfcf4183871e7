#!/usr/bin/env bash
# Measures how well paired figures repeat on this machine: three runs in a
# row of quarvel-cli bench --repetitions against the baseline, first of a
# selection of 13 entries (the copies of PosEx_Vell_IA32_6, PosEx_Tarq_IA32_3
# and PosEx_Pirl_SSE2_1, and PosEx_RTLFixed), then of the whole table, each
# pinned to one processor. Then, per set, how many entries' median ratios to
# the baseline lie within 2 % (max/min - 1) over the three runs, with the
# unpaired median times per call of the same runs beside them, the noise
# floor of each run, and the checks of the ranks (the Vell and Tarq copies
# apart in every run, no pair ranked one way in one run and the other way
# in another, the fastest and slowest entry of the whole table apart).
#
#   scripts/measure-paired-spread.sh [FOLDER]
#
# QUARVEL_SPREAD_ROUNDS (default 15) sets --repetitions; with
# QUARVEL_SPREAD_PRECISION (such as 0.01) the runs use --precision instead,
# bounded by QUARVEL_SPREAD_MAX_TIME seconds (default 60);
# QUARVEL_SPREAD_CPU (default: the last processor) the processor;
# QUARVEL_SPREAD_SETS (default "selection table") the sets to run;
# QUARVEL_SPREAD_BASELINE (default PosEx_RTLFixed) the --baseline, and when
# set to nothing the runs use the reference made of all their entries.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$(mktemp -d)}
mkdir -p "$out"
rounds=${QUARVEL_SPREAD_ROUNDS:-15}
cpu=${QUARVEL_SPREAD_CPU:-$(($(nproc) - 1))}
sets=${QUARVEL_SPREAD_SETS:-selection table}
"$root/scripts/build.sh" --target quarvel-cli >&2
# A copy, so that a rebuild during the measurement changes nothing.
cli="$out/quarvel-cli"
cp "$root/build/bin/quarvel-cli" "$cli"

if [[ -n "${QUARVEL_SPREAD_PRECISION:-}" ]]; then
  timing=(--precision "$QUARVEL_SPREAD_PRECISION" --max-time "${QUARVEL_SPREAD_MAX_TIME:-60}")
else
  timing=(--repetitions "$rounds")
fi
baseline=${QUARVEL_SPREAD_BASELINE-PosEx_RTLFixed}
reference=()
[[ -n $baseline ]] && reference=(--baseline "$baseline")
selection=('PosEx_Vell_IA32_6_*' 'PosEx_Tarq_IA32_3_*' 'PosEx_Pirl_SSE2_1_*' PosEx_RTLFixed)
{
  echo "Command: quarvel-cli bench SET ${reference[*]} ${timing[*]} (taskset -c $cpu)"
  echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
} | tee "$out/machine.txt" >&2
for set in $sets; do
  if [[ $set == selection ]]; then chosen=("${selection[@]}"); else chosen=(--all); fi
  for run in 1 2 3; do
    echo "$set: run $run of 3" >&2
    taskset -c "$cpu" "$cli" bench "${chosen[@]}" "${reference[@]}" "${timing[@]}" --quiet \
      --format json --output "$out/$set-$run.json" 2>>"$out/warnings.txt"
  done
done
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/machine.txt" >&2

python3 "$root/scripts/paired_spread_report.py" "$out" $sets | tee "$out/spread.txt"
