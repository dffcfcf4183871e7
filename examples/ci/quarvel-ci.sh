#!/usr/bin/env bash
# Checks a PosEx candidate the way a CI job does, and leaves reports a CI
# service shows:
#
#   1. validate it with the battery         -> validate.xml (JUnit)
#   2. fuzz it for a set time               -> fuzz.xml (JUnit)
#   3. bench it in paired rounds against a
#      baseline entry                       -> bench.json
#   4. with --before, compare against the
#      results of the version before and
#      fail on a slowdown beyond doubt       -> compare.md (Markdown table)
#
# Usage: quarvel-ci.sh CANDIDATE.so [--before BENCH.json] [--baseline ENTRY]
#          [--fuzz-seconds N] [--repetitions N] [--fail-above RATIO]
#          [--results FOLDER] [--cli PROGRAM]
#
# Exit code: 0 when every step passed; otherwise that of the first step that
# did not (1: the candidate failed validation or fuzzing, or is slower
# beyond the bound; 2: a usage error; 3: a file could not be read or
# written). Every report of the steps that ran is written either way.
set -uo pipefail

usage() {
  sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

candidate=""
before=""
baseline="PosEx_RTLFixed"
fuzz_seconds=30
repetitions=15
fail_above=1.03
results="quarvel-results"
cli="${QUARVEL_CLI:-quarvel-cli}"

while (($#)); do
  case "$1" in
    --before) before="${2-}"; shift 2 || usage ;;
    --baseline) baseline="${2-}"; shift 2 || usage ;;
    --fuzz-seconds) fuzz_seconds="${2-}"; shift 2 || usage ;;
    --repetitions) repetitions="${2-}"; shift 2 || usage ;;
    --fail-above) fail_above="${2-}"; shift 2 || usage ;;
    --results) results="${2-}"; shift 2 || usage ;;
    --cli) cli="${2-}"; shift 2 || usage ;;
    -h | --help) usage ;;
    -*) echo "quarvel-ci.sh: unknown option $1" >&2; usage ;;
    *) [[ -z "$candidate" ]] || usage; candidate="$1"; shift ;;
  esac
done
[[ -n "$candidate" ]] || usage
[[ -z "$before" || -r "$before" ]] || { echo "quarvel-ci.sh: cannot read $before" >&2; exit 3; }
mkdir -p "$results" || exit 3

step() {
  local name="$1"
  shift
  echo "== $name" >&2
  "$@"
  local code=$?
  echo "== $name: exit code $code" >&2
  return "$code"
}

run() {
  step "validate" "$cli" validate --candidate "$candidate" --format junit --output "$results/validate.xml" \
    || return
  step "fuzz" "$cli" fuzz --candidate "$candidate" --time "$fuzz_seconds" --format junit \
    --output "$results/fuzz.xml" || return
  step "bench" "$cli" bench "$baseline" --candidate "$candidate" --baseline "$baseline" \
    --repetitions "$repetitions" --format json --output "$results/bench.json" || return
  [[ -n "$before" ]] || return 0
  step "compare" "$cli" compare "$before" "$results/bench.json" --fail-above "$fail_above" \
    --format markdown --output "$results/compare.md"
}

run
code=$?
# Where the CI service shows a summary page, the comparison goes there.
if [[ -n "${GITHUB_STEP_SUMMARY:-}" && -f "$results/compare.md" ]]; then
  cat "$results/compare.md" >> "$GITHUB_STEP_SUMMARY"
fi
exit "$code"
