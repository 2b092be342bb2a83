#!/bin/sh
# ferloctl against a device that hangs up, or falls silent, at the request a
# command makes: the command ends with exit code 1 and says the link was lost,
# within its time-outs, instead of waiting for an answer that cannot come.
# Arguments: FERLOCTL FERLO_DEVSIM
set -u
ctl=$1
sim=$2
. "$(dirname "$0")/devsim_on_tcp.sh"

printf 'n3w\n' > "$d/new"

# expect KNOB TEXT MESSAGE COMMAND...: a simulator with the knob, the command
# against it, and the message the command must end with.
expect() {
  knob=$1; text=$2; message=$3; shift 3
  start_sim "$d/sim.err" "$knob" "$text"
  started=$(date +%s)
  # timeout(1) only so that a hang fails here rather than at the test's limit.
  timeout 120 "$ctl" --tcp "127.0.0.1:$port" --store-dir "$d" --timeout 10 "$@" > "$d/out" 2> "$d/err"; r=$?
  took=$(($(date +%s) - started))
  kill "$last" 2>/dev/null
  what="$1 ($knob '$text')"
  [ $r -eq 1 ] || fail "$what exited $r after $took s: $(cat "$d/err")"
  grep -q "ferloctl: $message" "$d/err" || fail "$what: not \"$message\" but: $(cat "$d/err")"
  # The bound: reaching the device (--timeout 10), then at most the 5 s of
  # silence after which an exchange gives up and closes the link; a hang-up
  # ends the command at once. 30 s leaves room for a slow machine.
  [ $took -lt 30 ] || fail "$what took $took s"
  printf "%s: exit 1 after %s s\n" "$what" "$took"
}

lost="the link to the device at 127.0.0.1:[0-9]* was lost before"
expect --drop-on 'write ' "$lost the write was confirmed" set 'root\app\volume' -3.25
expect --stall-on 'write ' "$lost the write was confirmed" set 'root\app\volume' -3.25
expect --drop-on 'write ' "$lost the trigger was confirmed" trigger 'root\app\tools\looper\rec'
expect --drop-on 'write root\sys\pwd' "$lost the new password was confirmed" set-password --new-password-file "$d/new"
echo "link lost: ok"
