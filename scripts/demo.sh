#!/usr/bin/env bash
# Runs the host's demonstration on a fresh machine root under the build folder.
set -euo pipefail
build=${1:-build}
host="$build/bin/zelphost"
export ZELP_MACHINE="$PWD/$build/demo-machine"
rm -rf "$ZELP_MACHINE"
echo "== a fresh machine"
"$host" machine init "$ZELP_MACHINE"
"$host" machine show
echo "== the bundled sample printer"
"$host" printer add "ZELP Sample 186" --driver-dir data/sample --libs "$build/lib"
"$host" printer list
"$host" printer show "ZELP Sample 186"
echo "== the sample printer's settings context (first items)"
"$host" settings "ZELP Sample 186" | sed -n 1,24p
echo "== the sample printer's description, compiled"
"$host" description check data/sample/ZLP186.ZPD
echo "== the sample printer's compiled description (beginning)"
"$host" description dump "ZELP Sample 186" | sed -n 1,30p
