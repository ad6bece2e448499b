#!/usr/bin/env bash
# Writes docs/host.md again from the host's verb table (after a build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
"$build/bin/zelphost" help --markdown > docs/host.md
