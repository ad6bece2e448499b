#!/usr/bin/env bash
# Builds the fuzz targets and runs every fuzz target briefly from its seed
# corpus, two at a time.  Any sanitizer report, crash, leak or unit slower
# than the per-input limit fails the run and shows that target's log.
#   scripts/fuzz-smoke.sh [SECONDS] [PARALLEL]
set -euo pipefail
seconds=${1:-20}
parallel=${2:-2}
unit_timeout=${FUZZ_UNIT_TIMEOUT:-10}
make fuzz
shopt -s nullglob
# Leaks of third-party libraries that keep process-long caches.
export LSAN_OPTIONS="suppressions=$PWD/cmake/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
artifacts=build-asan/fuzz-artifacts
mkdir -p "$artifacts"

run_one() {
  local target=$1 seconds=$2 unit_timeout=$3 logs=$4 artifacts=$5
  local name corpus work
  name=$(basename "$target")
  corpus="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  if "$target" -max_total_time="$seconds" -timeout="$unit_timeout" -print_final_stats=0 \
       -artifact_prefix="$artifacts/$name-" "$work" > "$logs/$name.log" 2>&1; then
    echo "== $name: clean for ${seconds}s"
  else
    echo "== $name: FAILED"
    tail -n 60 "$logs/$name.log"
    echo "(failing input kept under $artifacts)"
    rm -rf "$work"
    return 1
  fi
  rm -rf "$work"
}
export -f run_one

targets=(build-asan/bin/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz-smoke: no fuzz targets built" >&2; exit 1; }
status=0
printf '%s\n' "${targets[@]}" |
  xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$unit_timeout" "$logs" "$artifacts" || status=1
echo "fuzz-smoke: ${#targets[@]} targets, ${seconds}s each, $parallel at a time"
exit $status
