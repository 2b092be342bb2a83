#!/usr/bin/env bash
# Saves PNGs of the main screens at a phone, a tablet and a desktop width,
# against the simulated devices, into OUT_DIR (file names say the screen and
# the width). Add --dark for the dark theme. Runs on a virtual display.
#   scripts/screenshot.sh OUT_DIR [--dark] [--roaster | --builder | --item-list]   (one panel alone)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: scripts/screenshot.sh OUT_DIR [--dark]" >&2
  exit 2
fi
out=$(realpath -m "$1")
shift

bash scripts/install-deps.sh >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ferlo-screenshots ferlo-devsim >/dev/null
xvfb-run -a -s "-screen 0 1400x900x24" build/bin/ferlo-screenshots "$out" "$@"
