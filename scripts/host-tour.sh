#!/usr/bin/env bash
# Runs the tour of docs/host.md as a reader pastes it: the lines of its
# first shell block, from the checkout, top to bottom, stopping at the first
# command that fails.  Its scratch folders are made under a folder of our
# own, removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
doc=docs/host.md
tour=$(awk '/^## A tour/ { found = 1 } found && /^```sh$/ { inside = 1; next }
            inside && /^```$/ { exit } inside { print }' "$doc")
if [ -z "$tour" ]; then
  echo "host-tour: no tour in $doc" >&2
  exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
TMPDIR=$scratch bash -euo pipefail -x -c "$tour"
echo "host-tour: every line of the tour ran"
