#!/bin/bash
# The control matrix's share of the test run: the seconds each test took in
# the build's last ctest run (ctest keeps them in
# Testing/Temporary/CTestCostData.txt), summed for the matrix's tests, for
# the other journeys (label "road", which the sanitizer run leaves out) and
# for all tests, with the ratios.  The figures are wall seconds of single
# tests, so the ratio holds however many tests ran at once.
#
#   bench/matrix_share.sh [BUILD_DIR]
#
# Run the whole suite first (ctest --test-dir build -j 8); pin it to two
# cores for CI's figure: taskset -c 0,1 ctest --test-dir build -j 4.
set -eu
build=${1:-build}
cost=$build/Testing/Temporary/CTestCostData.txt
[ -f "$cost" ] || { echo "no test times in $cost: run ctest first" >&2; exit 1; }
roads=$(ctest --test-dir "$build" -N -L '^road$' | sed -n 's/^ *Test *#[0-9]*: //p')
awk -v roads="$roads" '
BEGIN { n = split(roads, list, "\n"); for (i = 1; i <= n; i++) road[list[i]] = 1 }
/^---/ { exit }
NF >= 3 {
    all += $3; tests++
    if ($1 ~ /ControlMatrix/) { matrix += $3; matrixTests++ }
    else if ($1 in road) { other += $3; otherTests++ }
}
END {
    if (all == 0) { print "no test times"; exit 1 }
    printf "control matrix: %d tests, %.0f s\n", matrixTests, matrix
    printf "other journeys: %d tests, %.0f s\n", otherTests, other
    printf "all tests:      %d tests, %.0f s\n", tests, all
    printf "matrix share of all: %.1f %%; journeys and matrix (left out of the sanitizer run): %.1f %%\n",
           100 * matrix / all, 100 * (matrix + other) / all
}' "$cost"
