#!/usr/bin/env bash
# Builds Ferlo-Control and shows a device. Until the window exists this runs
# the application's core headless against the bundled simulated amplifier,
# served on a loopback port as a network device would be: it connects,
# browses, prints the device, then prints its meters as they move (Ctrl-C to
# stop).
#   scripts/run.sh               the simulated amplifier over TCP/IP, live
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
sim=
cleanup() {
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; fi
  rm -rf "$store"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Port 0: the system picks a free one, which the simulator reports on stderr.
build/bin/ferlo-devsim --tcp 127.0.0.1:0 --fixture amp 2>"$store/devsim.log" &
sim=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$store/devsim.log")
  [ -n "$port" ] && break
  kill -0 "$sim" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the simulator did not start:" >&2
  cat "$store/devsim.log" >&2
  exit 1
fi

echo "== the simulated amplifier at 127.0.0.1:$port, connected and browsed:"
build/bin/ferloctl browse --tcp "127.0.0.1:$port" --store-dir "$store" | grep -E '"root\\\\sys\\\\(_name|_ver|alias|_id)"'
echo "== its input and output meters as the device reports them (Ctrl-C to stop):"
build/bin/ferloctl watch --tcp "127.0.0.1:$port" --store-dir "$store" \
  'root\sys\_meters\_inL' 'root\sys\_meters\_outL'
