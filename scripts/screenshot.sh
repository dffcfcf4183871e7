#!/usr/bin/env bash
# Takes docs/quarvel-window.png: the window on a virtual X screen after the
# benchmarks of the four placement copies of one algorithm, the first one
# twice, so that both spread displays show their grades. Installs the
# screen, the input driver and the image tools when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ "${1:-}" != --on-virtual-screen ]]; then
  QUARVEL_SCREENSHOT_TOOLS=1 "$root/scripts/deps.sh"
  "$root/scripts/build.sh" --target quarvel
  mkdir -p "$root/docs"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work"
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$root/scripts/screenshot.sh" --on-virtual-screen "$root/docs/quarvel-window.png"
fi

picture=$2
"$root/build/bin/quarvel" &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT
window=$(xdotool search --sync --name "^Quarvel for Tarnwick")
sleep 1

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# Item centres of the radio group: 41 rows from y 88, 11.78 pixels apart;
# the second column's texts start near x 306.
radio_item_y() { echo $(( 88 + $1 * 1178 / 100 )); }

for row in 8 8 9 10 11; do         # PosEx_Pirl_SSE2_1_a, _a again, _b .. _d
  click 330 "$(radio_item_y "$row")"
  click 64 152                     # Benchmark
  sleep 5
done

eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$picture"
echo "Wrote $picture"
