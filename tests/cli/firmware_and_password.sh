#!/bin/sh
# ferloctl firmware and set-password against ferlo-devsim on loopback TCP:
# the simulator's image equals the file byte for byte; a file of the wrong
# extension sends nothing; a refusing device ends in exit 1; a new lock
# password locks the device and opens it again when given.
# Arguments: FERLOCTL FERLO_DEVSIM
set -u
ctl=$1
sim=$2
. "$(dirname "$0")/devsim_on_tcp.sh"

start_sim "$d/sim.err" --fw-image "$d/image.bin"
c() { "$ctl" --tcp "127.0.0.1:$port" --store-dir "$d" "$@"; }

head -c 20000 /dev/urandom > "$d/fw.bin"
c firmware "$d/fw.bin" > "$d/out" || fail "firmware"
grep -q 'Firmware update completed. Reboot the device to make it effective.' "$d/out" || fail "no success message"
cmp -s "$d/fw.bin" "$d/image.bin" || fail "the device's image differs from the file"

cp "$d/fw.bin" "$d/fw.BIN"
c firmware "$d/fw.BIN" 2>"$d/err"; r=$?
[ $r -eq 2 ] || fail "a file of the wrong extension exited $r"
grep -q 'Format must be .bin' "$d/err" || fail "no message for the wrong extension"

printf 'n3w "pass"\n' > "$d/new"
c set-password --new-password-file "$d/new" || fail "set-password"
c get 'root\app\volume' 2>/dev/null; r=$?
[ $r -eq 1 ] || fail "the device still answered without its password ($r)"
c get 'root\app\volume' --password-file "$d/new" > /dev/null || fail "the new password did not open the device"

start_sim "$d/sim2.err" --fw-batch 0
c firmware "$d/fw.bin" 2>"$d/err2"; r=$?
[ $r -eq 1 ] || fail "a refused update exited $r"
grep -q 'Error during the Firmware update procedure. Please try again.' "$d/err2" || fail "no message for the refusal"
echo "firmware and password: ok"
