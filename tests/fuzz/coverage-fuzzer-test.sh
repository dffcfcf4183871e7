#!/usr/bin/env bash
# The coverage-guided fuzzer built from a candidate's source: on the
# examples it runs without a failure; on a candidate whose bug hides behind
# a length check it finds the bug, and the crash file it writes fails again
# under `quarvel-cli fuzz --replay`.
# Arguments: the build folder, quarvel-cli, the examples' sources, the
# planted candidate's source and its shared library.
set -euo pipefail
build=$1 cli=$2 examples=$3 planted_source=$4 planted_library=$5
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export QUARVEL_BUILD_DIR=$build

for example in naive avx2_first_last; do
  "$root/scripts/coverage-fuzzer.sh" "$examples/$example.c" "$work/$example-fuzzer" >/dev/null
  mkdir -p "corpus-$example"
  if ! "./$example-fuzzer" -max_total_time=4 -max_len=4096 "corpus-$example" >"$example.log" 2>&1; then
    echo "the fuzzer of $example.c reported a failure:" >&2
    tail -30 "$example.log" >&2
    exit 1
  fi
done

"$root/scripts/coverage-fuzzer.sh" "$planted_source" "$work/planted-fuzzer" >/dev/null
# One input to start from: a four-byte pattern in a long text, as a user's
# corpus holds; the three-byte pattern behind the check is found by coverage
# guidance. The input and the fuzzer's seed are fixed and the search is
# bounded by executions, not seconds, so a loaded machine gets the same
# search: seeds 1-8 find the bug within 150,000 executions, and a random
# seed with a random text sometimes needs millions.
mkdir -p corpus-planted
{ printf '\0\0\0\0\0\0\4\0\0\0\0\0'; seq 1 400 | tr -d '\n' | head -c 1104; } >corpus-planted/long-text
if ./planted-fuzzer -seed=1 -runs=5000000 -max_len=2048 -artifact_prefix="$work/" corpus-planted >planted.log 2>&1; then
  echo "the fuzzer did not find the planted bug in 5,000,000 executions" >&2
  tail -20 planted.log >&2
  exit 1
fi
grep -q "The candidate failed: wrong result" planted.log || { tail -30 planted.log >&2; exit 1; }
crash=$(ls "$work"/crash-* | head -1)
status=0
"$cli" fuzz --quiet --replay "$crash" --candidate "$planted_library" >replay.txt 2>&1 || status=$?
if [[ $status -ne 1 ]] || ! grep -q "wrong result" replay.txt; then
  echo "replaying $crash gave exit status $status:" >&2
  cat replay.txt >&2
  exit 1
fi
