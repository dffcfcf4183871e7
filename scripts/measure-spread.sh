#!/usr/bin/env bash
# Measures how well benchmark figures repeat on this machine: three runs of
# the single-run scores (the window's method: the fastest of three runs per
# sub-benchmark, rounded) and three runs of quarvel-cli bench --repetitions
# (15 by default), interleaved so that both methods meet the same machine,
# each over the whole table. Then, per method, the share of entries whose
# figure (total score, or median time per call) in the three runs lies
# within 2 % (max/min - 1), and the median and worst spread. Takes about
# half an hour. Results and the JSON files go to the folder given as the
# first argument (default: a new temporary folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repetitions=${QUARVEL_SPREAD_REPETITIONS:-15}
out=${1:-$(mktemp -d)}
mkdir -p "$out"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" --target quarvel-cli >&2
# A copy, so that a rebuild during the measurement changes nothing.
cli="$out/quarvel-cli"
cp "$root/build/bin/quarvel-cli" "$cli"

echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)" | tee "$out/machine.txt" >&2
for run in 1 2 3; do
  echo "run $run of 3: single run" >&2
  "$cli" bench --all --quiet --format json --output "$out/single-$run.json" 2>>"$out/warnings.txt"
  echo "run $run of 3: $repetitions repetitions" >&2
  "$cli" bench --all --quiet --repetitions "$repetitions" --format json --output "$out/repeated-$run.json" \
    2>>"$out/warnings.txt"
done
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/machine.txt" >&2

python3 "$root/scripts/spread_report.py" "$out" | tee "$out/spread.txt"
