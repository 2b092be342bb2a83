#!/usr/bin/env bash
# Builds Ferlo-Control and starts it against the bundled simulated devices:
# an amplifier (open) and a roaster (protected by the password "ferlo"), both
# served on loopback ports as network devices would be. The application runs
# on a demo folder of its own, so your Documents folder is left alone; without
# a display it runs under Xvfb. Closing the window stops everything.
#   scripts/run.sh               the application with the two simulated devices
#   scripts/run.sh BROWSE_FILE   a saved browse response, printed node by node
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ferloctl ferlo-devsim ferlo-control >/dev/null

if [ $# -gt 0 ]; then
  exec build/bin/ferloctl inspect "$1"
fi

demo=$(mktemp -d)
sims=()
cleanup() {
  for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$demo"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The application keeps its local store in the Documents folder; here that is
# the demo folder's, through the standard XDG user-dirs file.
mkdir -p "$demo/config" "$demo/Documents"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$demo/Documents" >"$demo/config/user-dirs.dirs"

# Starts a simulator on a free loopback port and sets $port to it.
start_simulator() {
  local fixture=$1 log="$demo/devsim-$1.log"
  port=
  shift
  build/bin/ferlo-devsim --tcp 127.0.0.1:0 --fixture "$fixture" "$@" 2>"$log" &
  sims+=($!)
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$log")
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "the $fixture simulator did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
}

start_simulator amp
amp_port=$port
start_simulator roaster --password ferlo
roaster_port=$port
echo "simulated amplifier at 127.0.0.1:$amp_port"
echo "simulated roaster at 127.0.0.1:$roaster_port (password: ferlo)"

# The local store remembers both addresses, as if each had been added by
# address in the application; the network link probes them from the start.
# The identifiers are those of the bundled fixtures.
printf '[{"physical_id":"3C:71:BF:4A:2E:12","tcp_address":"127.0.0.1:%s"},' "$amp_port" \
  >"$demo/Documents/storage_engine.json"
printf '{"physical_id":"84:F7:03:A1:B2:C5","tcp_address":"127.0.0.1:%s"}]\n' "$roaster_port" \
  >>"$demo/Documents/storage_engine.json"

run=(build/bin/ferlo-control)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: running the application under Xvfb"
  run=(xvfb-run -a -s "-screen 0 1400x900x24" "${run[@]}")
fi
XDG_CONFIG_HOME="$demo/config" "${run[@]}"
