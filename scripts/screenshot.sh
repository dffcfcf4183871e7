#!/usr/bin/env bash
# Takes docs/quarvel-window.png: the window on a virtual X screen after the
# benchmarks of the four placement copies of three algorithms, the first
# copy of two of them twice, so that both spread displays show their grades.
# With --chart-runs (or --benchmark-all-only, which stops before the Bench
# Test) instead: docs/chart-during-benchmark-all.png, the
# screen while Benchmark All runs with the chart window open beside the
# window; docs/chart-benchmark-all.png, the chart window after it (one run
# per copy, the whole table), docs/chart-tooltip.png, the pointer resting
# on a bar; docs/chart-file-*.png, the chart switch's pictures of that run's
# cumulative file, each view at the default and at the smallest size; then
# docs/chart-bench-test.png after a Clear and a Bench Test (eleven or
# twelve runs per copy) and docs/chart-sub-scores.png, the sub-score view of
# the Bench Test; that takes some minutes. With --sweep-chart:
# docs/sweep-chart.png, the chart switch's picture of a sweep of the AVX2
# example, glibc memmem and the best built-in entry (about half a minute).
# Installs the screen, the input driver and the image tools when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ "${1:-}" != --on-virtual-screen ]]; then
  QUARVEL_SCREENSHOT_TOOLS=1 "$root/scripts/deps.sh"
  "$root/scripts/build.sh" --target quarvel
  mkdir -p "$root/docs"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work"
  if [[ "${1:-}" == --chart-runs || "${1:-}" == --benchmark-all-only ]]; then
    [[ "${1:-}" == --benchmark-all-only ]] && export QUARVEL_BENCHMARK_ALL_ONLY=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$root/scripts/screenshot.sh" --on-virtual-screen chart-runs \
      "$root/docs/chart-benchmark-all.png" "$root/docs/chart-bench-test.png" "$root/docs/chart-sub-scores.png"
  fi
  if [[ "${1:-}" == --sweep-chart ]]; then
    "$root/scripts/build.sh" --target quarvel-cli avx2_first_last
    "$root/build/bin/quarvel-cli" bench --sweep PosEx_Pirl_SSE2_1_a --peer memmem \
      --candidate "$root/build/examples/candidates/avx2_first_last.so" --format json --output sweep.json --quiet
    QT_QPA_PLATFORM=offscreen "$root/build/bin/quarvel" --chart sweep.json "$root/docs/sweep-chart.png"
    echo "Wrote $root/docs/sweep-chart.png"
    exit 0
  fi
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$root/scripts/screenshot.sh" --on-virtual-screen window \
    "$root/docs/quarvel-window.png"
fi

mode=$2
picture=$3
"$root/build/bin/quarvel" &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT
window=$(xdotool search --sync --name "^Quarvel for Tarnwick")
sleep 1

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

capture() {                        # window, picture
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
  echo "Wrote $2"
}

if [[ $mode == chart-runs ]]; then
  chart_picture=$4
  sub_scores_picture=$5
  # A run has ended when the program has used no processor time for two
  # seconds (the window then only waits for input).
  wait_until_idle() {
    local before after
    sleep 5
    while :; do
      before=$(awk '{print $14 + $15}' "/proc/$program/stat")
      sleep 2
      after=$(awk '{print $14 + $15}' "/proc/$program/stat")
      (( after - before < 5 )) && return
    done
  }
  docs=$(dirname "$picture")
  # The chart window open beside the window before the run, so that it
  # follows the run and takes input meanwhile.
  click 99 27                      # Show Chart
  chart=$(xdotool search --sync --name "^Benchmark Chart")
  xdotool windowmove "$window" 0 0
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool windowmove "$chart" "$WIDTH" 0 windowsize "$chart" $(( 1920 - WIDTH )) 1040
  xdotool windowraise "$window"
  sleep 1
  click 796 536                    # Benchmark All
  sleep 40
  import -window root "$docs/chart-during-benchmark-all.png"
  echo "Wrote $docs/chart-during-benchmark-all.png"
  wait_until_idle
  # Large enough for the whole table's 21 groups, a part of which scrolls.
  xdotool windowmove "$chart" 0 0 windowsize "$chart" 1400 1000
  xdotool windowraise "$chart"
  sleep 3
  capture "$chart" "$picture"
  # The pointer resting on the second group's third bar shows its figures.
  xdotool mousemove --window "$chart" 250 286
  sleep 1
  xdotool mousemove --window "$chart" 252 289
  sleep 3
  capture "$chart" "$docs/chart-tooltip.png"
  # The run's cumulative file drawn by the chart switch, each view at the
  # default and at the smallest size.
  for view in totals sub-scores; do
    QT_QPA_PLATFORM=offscreen "$root/build/bin/quarvel" --chart PosEx_*_Benchmark_*.txt \
      "$docs/chart-file-$view.png" --view "$view"
    QT_QPA_PLATFORM=offscreen "$root/build/bin/quarvel" --chart PosEx_*_Benchmark_*.txt \
      "$docs/chart-file-$view-small.png" --view "$view" --size 600x400
    echo "Wrote $docs/chart-file-$view.png and $docs/chart-file-$view-small.png"
  done
  [[ "${QUARVEL_BENCHMARK_ALL_ONLY:-0}" == 1 ]] && exit 0
  xdotool windowraise "$window"
  xdotool windowraise "$window"
  click 493 532                    # Clear
  click 932 460                    # Bench Test
  wait_until_idle
  xdotool windowraise "$chart"
  sleep 3
  capture "$chart" "$chart_picture"
  # The view box's second entry: the sub-scores.
  xdotool mousemove --window "$chart" 88 20 click 1
  sleep 1
  xdotool key Down Return
  sleep 3
  capture "$chart" "$sub_scores_picture"
  exit 0
fi

# Where an entry stands follows from the table: entry 0 is the reference,
# then four copies per row of CandidateGroups.def; the radio group fills its
# first column, then the second.
groups=$(grep -c '^QUARVEL_GROUP(' "$root/src/candidates/CandidateGroups.def")
entries=$(( 1 + 4 * groups ))
rows=$(( (entries + 1) / 2 ))
first_index_of() {
  local row
  row=$(grep '^QUARVEL_GROUP(' "$root/src/candidates/CandidateGroups.def" | grep -n "($1," | cut -d: -f1)
  [[ -n "$row" ]] || { echo "no group $1 in CandidateGroups.def" >&2; exit 1; }
  echo $(( 1 + 4 * (row - 1) ))
}

# Selects an entry as a user does with the keyboard: a click on the first
# item, then the arrow keys, which move the selection along the window's
# own rows (down a column, right into the second one).
select_entry() {
  click 170 88                     # the first item, PosEx_RTLFixed, at the group's top left
  local down=$(( $1 % rows )) right=$(( $1 / rows ))
  if (( down > 0 )); then xdotool key --repeat "$down" --delay 20 Down; fi
  if (( right > 0 )); then xdotool key --repeat "$right" --delay 20 Right; fi
}

benchmark() {                      # entry index
  select_entry "$1"
  click 64 152                     # Benchmark
  sleep 5
}
# The four copies of the first algorithm, then those of the two Pirl vector
# algorithms, the first copy of each twice.
for copy in 0 1 2 3; do benchmark $(( 1 + copy )); done
for group in PosEx_Pirl_SSE_1 PosEx_Pirl_SSE2_1; do
  first=$(first_index_of "$group")
  for copy in 0 0 1 2 3; do benchmark $(( first + copy )); done
done

capture "$window" "$picture"
