#!/usr/bin/env bash
# Measures whether one run's figures hold in the next: three runs in a row
# of each set by scripts/measure-paired-spread.sh (pinned, its variables
# apply; by default against the reference made of all entries of the run,
# QUARVEL_SPREAD_BASELINE=PosEx_RTLFixed for one entry), then per set the
# entries whose paired figure repeats within 2 % and within 1 %, the median
# and worst spread, the coverage (the share of the other runs' medians that
# lie inside a run's 95 % interval), the median interval width and the
# pairs ranked one way in one run and the other way in another.
#
#   scripts/measure-run-agreement.sh [FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$(mktemp -d)}
export QUARVEL_SPREAD_BASELINE=${QUARVEL_SPREAD_BASELINE-}
"$root/scripts/measure-paired-spread.sh" "$out" >/dev/null
cat "$out/machine.txt"
python3 "$root/scripts/run_agreement_report.py" "$out" ${QUARVEL_SPREAD_SETS:-selection table} | tee "$out/agreement.txt"
