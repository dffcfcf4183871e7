#!/usr/bin/env bash
# Measures the CI gate, compare --fail-above LIMIT (default 1.03), on runs
# of one build: every pair of consecutive runs in the folder (the files
# RUN-*.json that scripts/measure-run-agreement.sh or this script wrote,
# in name order) must pass; a copy of each earlier run with one entry made
# 5 % slower (its round ratios and its figures times 1.05) must fail
# against the next run; a copy in which every entry failed must fail.
#
#   scripts/measure-compare-gate.sh FOLDER [ENTRY]
#
# ENTRY (default PosEx_Vell_IA32_6_a) is the entry slowed. QUARVEL_GATE_RUNS
# (default 0) first adds that many selection runs of --repetitions 15 to the
# folder, pinned to QUARVEL_SPREAD_CPU (default the last processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?a folder of runs}
entry=${2:-PosEx_Vell_IA32_6_a}
limit=${QUARVEL_GATE_LIMIT:-1.03}
cpu=${QUARVEL_SPREAD_CPU:-$(($(nproc) - 1))}
mkdir -p "$out"
cli="$out/quarvel-cli"
[[ -x $cli ]] || cp "$root/build/bin/quarvel-cli" "$cli"
for ((run = 1; run <= ${QUARVEL_GATE_RUNS:-0}; ++run)); do
  name="$out/gate-$(date -u +%H%M%S)-$run.json"
  echo "run $run, load $(cut -d' ' -f1 /proc/loadavg)" >&2
  taskset -c "$cpu" "$cli" bench 'PosEx_Vell_IA32_6_*' 'PosEx_Tarq_IA32_3_*' 'PosEx_Pirl_SSE2_1_*' PosEx_RTLFixed \
    --repetitions 15 --quiet --format json --output "$name" 2>>"$out/warnings.txt"
done
mapfile -t runs < <(ls "$out"/*.json | grep -v -e planted -e failed | sort)
(( ${#runs[@]} >= 2 )) || { echo "need two runs in $out" >&2; exit 2; }
python3 "$root/scripts/gate_fixtures.py" "$entry" "${runs[@]}"
passed=0 pairs=0 caught=0 tries=0
for ((i = 0; i + 1 < ${#runs[@]}; ++i)); do
  a=${runs[i]} b=${runs[i + 1]}
  pairs=$((pairs + 1))
  if "$cli" compare "$a" "$b" --fail-above "$limit" >"$out/gate-pair-$i.txt" 2>&1; then
    passed=$((passed + 1))
  else
    echo "same build failed: $(basename "$a") $(basename "$b"): $(grep -m1 'beyond doubt by' "$out/gate-pair-$i.txt" || true)"
  fi
  tries=$((tries + 1))
  if ! "$cli" compare "$b" "${a%.json}.planted.json" --fail-above "$limit" >"$out/gate-planted-$i.txt" 2>&1; then
    caught=$((caught + 1))
  fi
done
failedExit=0
"$cli" compare "${runs[0]}" "${runs[0]%.json}.failed.json" --fail-above "$limit" >"$out/gate-failed.txt" 2>&1 ||
  failedExit=$?
echo "same-build pairs passing: $passed of $pairs"
echo "planted 5 % slowdown of $entry caught: $caught of $tries"
echo "a file whose entries all failed: exit code $failedExit"
grep -h "beyond doubt by" "$out"/gate-planted-*.txt | grep "$entry" | head -3 || true
