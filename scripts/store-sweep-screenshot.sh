#!/usr/bin/env bash
# Takes docs/store-report-sweep.png: the size-sweep section of the report
# page of a store that holds one sweep of the AVX2 example, glibc memmem and
# the best built-in entry, as headless Chromium shows it.
#
#   scripts/store-sweep-screenshot.sh [SWEEP.json]
#
# Without a file it runs that sweep first (about half a minute). Installs
# Chromium when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
QUARVEL_GUI_TEST_TOOLS=1 "$root/scripts/deps.sh"
"$root/scripts/build.sh" --target quarvel-cli avx2_first_last >&2
cli="$root/build/bin/quarvel-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Relative names, so that the page names no temporary folder.
if [[ -n ${1:-} ]]; then cp "$1" "$work/sweep.json"; fi
cd "$work"
if [[ ! -f sweep.json ]]; then
  "$cli" bench --sweep PosEx_Pirl_SSE2_1_a --peer memmem \
    --candidate "$root/build/examples/candidates/avx2_first_last.so" --format json --output sweep.json --quiet
fi
"$cli" store import --store results.db --machine "$(hostname)" sweep.json >&2
"$cli" store report --store results.db --html report.html
# The page with its sweep section alone, so that the picture shows the chart.
sed 's/"sections":\[[^]]*\]/"sections":["sweep"]/' report.html > sweep.html

"$root/scripts/page-screenshot.sh" "$work/sweep.html" "$root/docs/store-report-sweep.png" 900,640
