#!/usr/bin/env bash
# Builds Ferlo-Control and shows a device. Until the window exists this runs
# the application's core headless against the bundled simulated amplifier:
# it connects, browses, prints the device, then prints its meters as they move
# (Ctrl-C to stop).
#   scripts/run.sh               the simulated amplifier, live
#   scripts/run.sh BROWSE_FILE   a saved browse response, printed node by node
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ferloctl ferlo-devsim >/dev/null

if [ $# -gt 0 ]; then
  exec build/bin/ferloctl inspect "$1"
fi

store=$(mktemp -d)
trap 'rm -rf "$store"' EXIT
echo "== the simulated amplifier, connected and browsed:"
build/bin/ferloctl browse --sim amp --store-dir "$store" | grep -E '"root\\\\sys\\\\(_name|_ver|alias|_id)"'
echo "== its input and output meters as the device reports them (Ctrl-C to stop):"
build/bin/ferloctl watch --sim amp --store-dir "$store" \
  'root\sys\_meters\_inL' 'root\sys\_meters\_outL'
