#!/bin/bash
# The control matrix's share of a road run: the processor seconds (user and
# system, of the tests and every program they start) of the matrix's tests
# and of the other journeys of label "road", run one after the other, with
# the ratio, and the matrix's own figures (controls, choices, played).
#
#   bench/matrix_share.sh [BUILD_DIR] [JOBS] [EARLIER_BUILD_DIR]
#
# Processor seconds hold however many tests run at once, so the figures say
# what the matrix costs CI's two cores.  The sanitizer run leaves label
# "road" out, so this is the matrix's whole cost.  The matrix's tests are
# the control matrix, the options against print and the finishing crossing.
# With EARLIER_BUILD_DIR (another checkout's build) its matrix runs too, in
# the same run, and the ratio of the two is shown.
set -eu
build=${1:-build}
jobs=${2:-4}
earlier=${3:-}
tests='ControlMatrix|OptionsAgreeWithPrint|FinishingFeedCrossing'
[ -x "$build/bin/zelp_journeys_tests" ] || { echo "build $build first (the tests)" >&2; exit 1; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Processor seconds of the children of a subshell that runs the command.
cpu_seconds() {
  ( "$@" >>"$log" 2>&1 || true; times ) | tail -1 | awk '
    function secs(t,  m) { m = t; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", t); sub(/s$/, "", t); return m * 60 + t }
    { printf "%.1f", secs($1) + secs($2) }'
}

matrix=$(cpu_seconds ctest --test-dir "$build" -j "$jobs" -V -L '^road$' -R "$tests")
before=0
if [ -n "$earlier" ]; then
  [ -x "$earlier/bin/zelp_journeys_tests" ] || { echo "build $earlier first (the tests)" >&2; exit 1; }
  before=$(cpu_seconds ctest --test-dir "$earlier" -j "$jobs" -L '^road$' -R "$tests")
fi
other=$(cpu_seconds ctest --test-dir "$build" -j "$jobs" -L '^road$' -E "$tests")
grep -o 'matrix [a-z_]*: .*' "$log" | sort -u || true
awk -v m="$matrix" -v o="$other" -v b="$before" 'BEGIN {
  printf "control matrix: %.1f s of processor time\n", m
  if (b > 0) {
    printf "control matrix of the earlier build: %.1f s of processor time\n", b
    printf "matrix / earlier matrix: %.2f\n", m / b
  }
  printf "other journeys: %.1f s of processor time\n", o
  printf "matrix / other journeys: %.2f\n", (o > 0 ? m / o : 0)
}'
