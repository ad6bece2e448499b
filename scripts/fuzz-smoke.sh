#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target briefly from its seed corpus.
set -euo pipefail
seconds=${1:-20}
make fuzz
shopt -s nullglob
# Leaks of third-party libraries that keep process-long caches.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for target in build-fuzz/bin/fuzz_*; do
  name=$(basename "$target")
  corpus="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "== $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=0 "$work"
  rm -rf "$work"
done
