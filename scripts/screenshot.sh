#!/usr/bin/env bash
# Takes docs/quarvel-window.png: the window on a virtual X screen after the
# benchmarks of the four placement copies of three algorithms, the first
# copy of two of them twice, so that both spread displays show their grades;
# then docs/quarvel-chart.png, the chart window of that report. Installs the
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
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$root/scripts/screenshot.sh" --on-virtual-screen \
    "$root/docs/quarvel-window.png" "$root/docs/quarvel-chart.png"
fi

picture=$2
chart_picture=$3
"$root/build/bin/quarvel" &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT
window=$(xdotool search --sync --name "^Quarvel for Tarnwick")
sleep 1

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# Item centres of the radio group: 41 rows from y 88, 11.78 pixels apart;
# the second column's texts start near x 306.
radio_item_y() { echo $(( 88 + $1 * 1178 / 100 )); }

benchmark() {                      # column x, row
  click "$1" "$(radio_item_y "$2")"
  click 64 152                     # Benchmark
  sleep 5
}
for row in 1 2 3 4; do benchmark 170 "$row"; done      # the first algorithm's copies a .. d
for row in 4 4 5 6 7; do benchmark 330 "$row"; done    # PosEx_Pirl_SSE_1_a twice, _b .. _d
for row in 8 8 9 10 11; do benchmark 330 "$row"; done  # PosEx_Pirl_SSE2_1_a twice, _b .. _d

capture() {                        # window, picture
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
  echo "Wrote $2"
}
capture "$window" "$picture"

click 99 27                        # Show Chart
chart=$(xdotool search --sync --name "^Benchmark Chart")
sleep 2
capture "$chart" "$chart_picture"
