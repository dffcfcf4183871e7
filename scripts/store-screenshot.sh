#!/usr/bin/env bash
# Takes docs/store-report.png: the report page of a store of six made-up
# machines of five processor classes (two of one class), one of which failed
# a validation, as headless Chromium shows it. Installs Chromium when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
QUARVEL_GUI_TEST_TOOLS=1 "$root/scripts/deps.sh"
"$root/scripts/build.sh" --target quarvel-cli >&2
cli="$root/build/bin/quarvel-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/store-fleet.sh" "$cli" "$work" 6 1 12
validation="$work/m002/f0/PosEx_1.6.4_Validation_Yonah.txt"
{
  printf '[12/24/26 09:00:00] Running "quarvel" validation version 1.6.4 with compiler settings: "R- Q- O+".\r\n'
  printf 'OS: "Debian GNU/Linux 12 (bookworm) (Linux.6.1.0) #1 SMP". CPU :"Test CPU 002 (GenuineIntel, type 0, family 6, model F, stepping 6), 2400.2 MHz, 4 CPU cores, 1 physical CPUs / Intel MMX SSE SSE2 SSE3".\r\n'
  "$cli" list --format csv | tail -n +2 | tr -d '\r' | awk -F, '{ printf "%s\t%s\t%s\r\n", $2, $7, ($2 == "PosEx_Mox_IA32_1_c" ? "Failed" : "Passed") }'
  printf '\r\n'
} > "$validation"
"$cli" store import --store "$work/store.db" "$work"/m*/f*/*.txt >&2
"$cli" store report --store "$work/store.db" --html "$work/report.html"

"$root/scripts/page-screenshot.sh" "$work/report.html" "$root/docs/store-report.png" 1280,3600
