#!/usr/bin/env bash
# Builds Ferlo-Control and shows a device. Until the window exists this shows
# what the core does: the bundled amplifier's tree, built from its saved
# browse response with one value message applied, one JSON line per node.
#   scripts/run.sh [BROWSE_FILE]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ferloctl >/dev/null

browse=${1:-tools/devsim/fixtures/amp.browse}
if [ $# -eq 0 ]; then
  answer=$(mktemp)
  trap 'rm -f "$answer"' EXIT
  printf 'root\\sys\\alias:{"value":"Rehearsal room"}\r\n' >"$answer"
  exec build/bin/ferloctl inspect "$browse" --apply "$answer"
fi
exec build/bin/ferloctl inspect "$browse"
