#!/usr/bin/env bash
# Builds a coverage-guided fuzzer (libFuzzer) for a candidate's source file:
#
#   scripts/coverage-fuzzer.sh SOURCE[:SYMBOL] [OUTPUT]
#
# SOURCE (C, C++ or assembly) is compiled with clang, instrumented for
# coverage (-fsanitize=fuzzer) and, unless it is assembly, with
# AddressSanitizer, and linked with the target that reads each input as a
# case and checks the candidate's call on it as `quarvel-cli fuzz` does.
# SYMBOL is the candidate's function (default PosEx); OUTPUT the program
# (default SOURCE's name with -fuzzer, in the current folder). Run it as any
# libFuzzer program, for instance
#
#   ./mine-fuzzer -max_total_time=60 corpus/
#
# and replay a crash file it writes with
#
#   quarvel-cli fuzz --replay crash-... --candidate mine.so
#
# The project is built first (in build/, or in $QUARVEL_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 SOURCE[:SYMBOL] [OUTPUT]" >&2
  exit 2
fi
candidate=$1
source=${candidate%%:*}
symbol=PosEx
[[ "$candidate" == *:* ]] && symbol=${candidate#*:}
name=$(basename "$source")
output=${2:-${name%.*}-fuzzer}
if [[ ! -f "$source" ]]; then
  echo "$0: cannot read \"$source\"" >&2
  exit 2
fi
build=${QUARVEL_BUILD_DIR:-$root/build}
if [[ ! -f "$build/build.ninja" ]]; then "$root/scripts/build.sh" --target quarvel_coverage; fi
cmake --build "$build" --target quarvel_coverage >/dev/null

case "$source" in
  *.S | *.s) instrument=(-fsanitize=fuzzer-no-link) ;;
  *) instrument=(-fsanitize=fuzzer-no-link,address) ;;
esac
object=$(mktemp --suffix=.o)
trap 'rm -f "$object"' EXIT
clang -c "${instrument[@]}" -O1 -g -fno-omit-frame-pointer -I"$root/include" -o "$object" "$source"
clang++ -fsanitize=fuzzer,address -o "$output" "$object" \
  -Wl,--start-group "$build/src/coverage/libquarvel_coverage.a" "$build/src/fuzz/libquarvel_fuzz.a" \
  "$build/src/candidates/libquarvel_candidates.a" "$build/src/platform/libquarvel_platform.a" -Wl,--end-group \
  -Wl,--defsym=QuarvelCoverageCandidate="$symbol" -lcrypto -lpthread
echo "$output"
