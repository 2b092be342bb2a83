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

# A device that refuses moves: exit 1 and the screen's message.
start_sim "$d/sim2.err" --refuse dmove
c move 'root\mem\pst_lst' 0 1 2>"$d/err"; r=$?
[ $r -eq 1 ] || fail "a refused move exited $r"
grep -q 'Failed to move the items!' "$d/err" || fail "no message for the refused move: $(cat "$d/err")"
echo "element round trip: ok"
