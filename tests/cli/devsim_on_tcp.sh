# Sourced by the command-line tests: a temporary folder $d removed at the
# end, fail MESSAGE, and start_sim LOG ARGS... which starts ferlo-devsim (the
# amp) on a free loopback port and sets $port and $last (its process).
# Needs $sim set to the program first.
d=$(mktemp -d) || exit 1
pids=""
trap 'kill $pids 2>/dev/null; rm -rf "$d"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

start_sim() {
  log=$1; shift
  "$sim" --tcp 127.0.0.1:0 --fixture amp "$@" 2>"$log" &
  last=$!
  pids="$pids $last"
  for i in $(seq 50); do
    port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$log")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  fail "the simulator did not start"
}
