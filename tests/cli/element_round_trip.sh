#!/bin/sh
# ferloctl's element commands against ferlo-devsim on loopback TCP: a preset
# goes up into a free slot, is renamed, moved and swapped, comes back down
# byte for byte, and a refused operation exits 1 with the screen's words.
# Arguments: FERLOCTL FERLO_DEVSIM
set -u
ctl=$1
sim=$2
. "$(dirname "$0")/devsim_on_tcp.sh"
start_sim "$d/sim.err"
c() { "$ctl" --tcp "127.0.0.1:$port" --store-dir "$d" "$@"; }

printf '{"gain":7,"name":"mine"}' > "$d/Mine.vfx"
c upload 'root\mem\pst_lst' 20 "$d/Mine.vfx" || fail "upload"
c list 'root\mem\pst_lst' | grep -qx '{"slot":20,"name":"Mine","free":false}' || fail "list after upload"
c rename 'root\mem\pst_lst' 20 'Ours' || fail "rename"
c move 'root\mem\pst_lst' 20 22 || fail "move"
c swap 'root\mem\pst_lst' 22 21 || fail "swap"
c list 'root\mem\pst_lst' | grep -qx '{"slot":21,"name":"Ours","free":false}' || fail "list after move and swap"
mkdir "$d/out"
saved=$(c download 'root\mem\pst_lst' 21 --out "$d/out") || fail "download"
[ "$saved" = "$d/out/Ours.vfx" ] || fail "download printed $saved"
cmp "$d/Mine.vfx" "$d/out/Ours.vfx" || fail "the preset came back changed"
c delete 'root\mem\pst_lst' 21 || fail "delete"
c list 'root\mem\pst_lst' | grep -qx '{"slot":21,"name":"","free":true}' || fail "list after delete"

# An impulse response comes down as a WAV file and goes up again from it.
c download 'root\mem\ir_lst' 0 --out "$d/out" > "$d/ir" || fail "impulse response download"
ir=$(cat "$d/ir")
case "$ir" in *.wav) ;; *) fail "the impulse response came as $ir" ;; esac
head -c 4 "$ir" | grep -q RIFF || fail "$ir is no WAV file"
cp "$ir" "$d/Again.wav"
c upload 'root\mem\ir_lst' 10 "$d/Again.wav" || fail "WAV upload"
c list 'root\mem\ir_lst' | grep -qx '{"slot":10,"name":"Again","free":false}' || fail "list after the WAV upload"

# A model goes through the converter library beside the program.
printf '{"version":"0.5","weights":[0.1,0.2,0.3]}' > "$d/Crunchy.nam"
c upload 'root\mem\amp_lst' 10 "$d/Crunchy.nam" || fail "model upload"
c list 'root\mem\amp_lst' | grep -qx '{"slot":10,"name":"Crunchy","free":false}' || fail "list after the model upload"
printf '{"fail": true}' > "$d/Broken.nam"
c upload 'root\mem\amp_lst' 11 "$d/Broken.nam" 2>"$d/err"; r=$?
[ $r -ne 0 ] || fail "a model the converter fails was uploaded"

# A device that refuses moves: exit 1 and the screen's message.
start_sim "$d/sim2.err" --refuse dmove
c move 'root\mem\pst_lst' 0 1 2>"$d/err"; r=$?
[ $r -eq 1 ] || fail "a refused move exited $r"
grep -q 'Failed to move the items!' "$d/err" || fail "no message for the refused move: $(cat "$d/err")"
echo "element round trip: ok"
