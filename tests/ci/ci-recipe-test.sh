#!/usr/bin/env bash
# The CI recipe end to end, and the forms CI tools read, read by those
# tools: the script passes on a correct example, ends with 1 on a wrong one
# (its JUnit report, read by a JUnit parser, holds the failure) and with 1
# on a planted slowdown; Google Benchmark's compare.py reads two
# --format gbench files of repeated runs; compare --format markdown is a
# table.
#
# Usage: ci-recipe-test.sh SCRIPT QUARVEL_CLI NAIVE.so BROKEN.so SLOWED.so
set -uo pipefail
script=$1 cli=$2 naive=$3 broken=$4 slowed=$5
# Debian's Python holds the tools of Debian's packages.
python=/usr/bin/python3
compare_py=/usr/share/benchmark/compare.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

expect_exit() {
  local expected=$1 what=$2
  shift 2
  "$@" > "$work/out.txt" 2> "$work/err.txt"
  local code=$?
  if [[ $code -ne $expected ]]; then
    fail "$what: exit code $code, expected $expected"
    tail -20 "$work/err.txt" >&2
  fi
}

recipe() {
  "$script" --cli "$cli" --fuzz-seconds 1 --repetitions 3 "$@"
}

# A correct candidate passes every step, and a gate against its own
# results before passes with a bound far above the noise of a loaded
# machine.
expect_exit 0 "the recipe on a correct candidate" recipe "$naive" --results "$work/naive"
expect_exit 0 "the recipe gated against the same candidate" \
  recipe "$naive" --before "$work/naive/bench.json" --fail-above 1.8 --results "$work/again"
for report in naive/validate.xml naive/fuzz.xml naive/bench.json again/compare.md; do
  [[ -s "$work/$report" ]] || fail "the recipe wrote no $report"
done
grep -q '^| ' "$work/again/compare.md" || fail "compare.md holds no table"

# A wrong candidate ends the recipe with 1 at validation, and a JUnit
# parser finds the failing test with its input.
expect_exit 1 "the recipe on a wrong candidate" recipe "$broken" --results "$work/broken"
"$python" - "$work/broken/validate.xml" <<'PY' || fail "the JUnit report of a wrong candidate"
import sys
from junitparser import JUnitXml, Failure
failed = [(suite.name, case.name, result.text)
          for suite in JUnitXml.fromfile(sys.argv[1]) for case in suite
          for result in case.result if isinstance(result, Failure)]
assert len(failed) == 1, failed
suite, case, text = failed[0]
assert case.startswith("Validate"), case
assert "pattern:" in text and "expected:" in text and "returned:" in text, text
PY

# A candidate that does the same work several times over is slower beyond
# doubt than the one before it.
expect_exit 1 "the recipe on a planted slowdown" \
  recipe "$slowed" --before "$work/naive/bench.json" --results "$work/slowed"
grep -q "slower" "$work/slowed/compare.md" || fail "compare.md does not say which entry is slower"

# Two repeated runs in Google Benchmark's form, compared by its own tool.
for run in 1 2; do
  expect_exit 0 "bench --format gbench, run $run" "$cli" bench PosEx_RTLFixed --candidate "$naive" \
    --baseline PosEx_RTLFixed --repetitions 3 --format gbench --output "$work/gbench$run.json"
done
"$python" "$compare_py" --no-color benchmarks "$work/gbench1.json" "$work/gbench2.json" > "$work/compared.txt" 2>&1 \
  || fail "compare.py could not compare two gbench files: $(tail -3 "$work/compared.txt")"
grep -q "PosEx_RTLFixed_median" "$work/compared.txt" || fail "compare.py shows no median of PosEx_RTLFixed"

# A form a subcommand does not write is refused before any work.
expect_exit 2 "validate --format gbench" "$cli" validate PosEx_RTLFixed --format gbench
expect_exit 2 "bench --sweep --format markdown" "$cli" bench --sweep PosEx_RTLFixed --format markdown

exit $((failures > 0))
