#!/bin/sh
# ferloctl's element commands where a user's files and presets are at stake,
# against ferlo-devsim on loopback TCP: what each command says, its exit code,
# what the device's slot holds afterwards and what lands in the folder, for
# the cases that used to lose something and through each fault the simulator
# makes.
# Arguments: FERLOCTL FERLO_DEVSIM AMP_FIXTURE
set -u
ctl=$1
sim=$2
amp=$3
. "$(dirname "$0")/devsim_on_tcp.sh"

# timeout(1) only so that a hang fails here rather than at the test's limit.
c() { timeout 120 "$ctl" --tcp "127.0.0.1:$port" --store-dir "$d" --timeout 10 "$@"; }
# holds LIST SLOT NAME: the device's slot holds that name ("" for a free one).
holds() {
  row=$(c list "$1" | sed -n "$(($2 + 1))p")
  echo "$row" | grep -q "\"name\":\"$3\"" || fail "slot $2 of $1 is $row, not \"$3\""
}
# exits CODE MESSAGE COMMAND...: the command exits CODE and says MESSAGE.
exits() {
  code=$1; message=$2; shift 2
  c "$@" > "$d/said" 2> "$d/err"; r=$?
  [ $r -eq "$code" ] || fail "$* exited $r, not $code: $(cat "$d/err")"
  grep -qF -- "$message" "$d/err" || fail "$*: not \"$message\" but: $(cat "$d/err")"
}
# A mono 16-bit WAV file: wav FILE RATE FRAMES.
le() {
  n=$1; i=0
  while [ $i -lt "$2" ]; do printf "\\$(printf %o $((n & 255)))"; n=$((n >> 8)); i=$((i + 1)); done
}
wav() {
  size=$(($3 * 2))
  { printf 'RIFF'; le $((36 + size)) 4; printf 'WAVEfmt '; le 16 4; le 1 2; le 1 2; le "$2" 4; le $(($2 * 2)) 4
    le 2 2; le 16 2; printf 'data'; le $size 4; head -c $size /dev/urandom; } > "$1"
}
pst='root\mem\pst_lst'
ir='root\mem\ir_lst'
mkdir "$d/out"

start_sim "$d/sim.err"

# An element is replaced only when the command says so.
printf '{"gain":7}' > "$d/Fresh.vfx"
exits 1 'slot 3 holds "Rhythm Crunch": give --replace to replace it' upload "$pst" 3 "$d/Fresh.vfx"
holds "$pst" 3 "Rhythm Crunch"
c upload "$pst" 3 "$d/Fresh.vfx" --replace || fail "upload --replace"
holds "$pst" 3 "Fresh"

# Names are unique as the device stores them: "Blues Leadé" would be a second "Blues Lead".
printf '{"gain":1}' > "$d/Blues Leadé.vfx"
c upload "$pst" 11 "$d/Blues Leadé.vfx" || fail "upload of Blues Leadé"
holds "$pst" 11 "Blues Lead - 1"
exits 0 'stored as "_Blues Lead"' rename "$pst" 11 'Blues Lead'
holds "$pst" 11 "_Blues Lead"

# A compressed element comes back with its own zeros at the end, and a
# second download of one name leaves the first file as it is.
{ printf 'abc'; head -c 100 /dev/zero; } > "$d/Zeros.vfx"
c upload "$pst" 13 "$d/Zeros.vfx" || fail "upload of Zeros"
first=$(c download "$pst" 13 --out "$d/out") || fail "download of Zeros"
[ "$first" = "$d/out/Zeros.vfx" ] || fail "the download wrote $first"
cmp -s "$d/Zeros.vfx" "$first" || fail "the element came back changed"
second=$(c download "$pst" 13 --out "$d/out") || fail "second download of Zeros"
[ "$second" = "$d/out/Zeros (2).vfx" ] || fail "the second download wrote $second"
cmp -s "$d/Zeros.vfx" "$first" || fail "the second download changed the first file"

# Impulse responses: a file that declares no rate, an empty one and a text
# file are refused with their reason; one longer than the slot is cut and
# says so (8192 bytes are 2048 samples, 43 ms at 48 kHz).
wav "$d/Zero.wav" 0 100
: > "$d/Empty.wav"
printf 'hello' > "$d/Text.wav"
exits 2 'Zero.wav: declares no sampling rate' upload "$ir" 5 "$d/Zero.wav"
exits 2 'Empty.wav: is empty' upload "$ir" 5 "$d/Empty.wav"
exits 2 'Text.wav: is not a WAV file' upload "$ir" 5 "$d/Text.wav"
holds "$ir" 5 ""
wav "$d/Long.wav" 48000 48000
exits 0 'Long: trimmed to 43 ms' upload "$ir" 5 "$d/Long.wav"
holds "$ir" 5 "Long"

# A list whose element is no whole number of chunks (300 bytes in chunks of
# 128) takes uploads as it gives downloads.
{ cat "$amp"; printf '%s\r\n' 'root\mem\odd_lst:{"type":"list","desc":"Odd","item_type":"pst_odd","size":300,"chunk":128,"value":["",""]}'; } > "$d/odd.browse"
start_sim "$d/odd.err" --fixture "$d/odd.browse"
head -c 300 /dev/urandom > "$d/Odd.odd"
c upload 'root\mem\odd_lst' 0 "$d/Odd.odd" || fail "upload into the odd list"
got=$(c download 'root\mem\odd_lst' 0 --out "$d/out") || fail "download from the odd list"
cmp -s "$d/Odd.odd" "$got" || fail "the odd element came back changed"

# Faults, each on a simulator of its own. An upload of a file that does not
# compress (16 chunks) into free slot 11, struck at its third chunk: it never
# stays half without a word; where the device is gone, the command says
# which slot to clear.
head -c 2000 /dev/urandom > "$d/Noise.vfx"
clear="holds an incomplete element \"Noise\"; once the device is back, clear it with: ferloctl delete '$pst' 11"
upload_fault() {
  start_sim "$d/fault.err" "$@"
  exits 1 "$message" upload "$pst" 11 "$d/Noise.vfx"
}
message='the device refused the element'"'"'s header'; upload_fault --refuse dwrite; holds "$pst" 11 ""
message='the device refused chunk 3; the slot was emptied'; upload_fault --fail-after-chunks 2; holds "$pst" 11 ""
message='the device'"'"'s answer to chunk 3 could not be read; the slot was emptied'; upload_fault --garbage-on '"chunk":3,'; holds "$pst" 11 ""
message=$clear; upload_fault --drop-on '"chunk":3,'
holds "$pst" 11 "Noise"  # the simulator still runs: the element is there, incomplete
c delete "$pst" 11 || fail "the incomplete element could not be cleared"
holds "$pst" 11 ""
message=$clear; upload_fault --stall-on '"chunk":3,'

# A download (an impulse response of 32 chunks) struck at its second chunk
# leaves no file in the folder.
rm -f "$d/out"/*
download_fault() {
  start_sim "$d/fault.err" "$@"
  c download "$ir" 0 --out "$d/out" > "$d/got" 2> "$d/err"; r=$?
  [ $r -eq 1 ] || fail "a download with $* exited $r: $(cat "$d/err")"
  grep -q 'Failed to download the item!' "$d/err" || fail "no message for the download with $*"
  [ -z "$(ls -A "$d/out")" ] || fail "a download with $* left $(ls -A "$d/out")"
}
download_fault --refuse dread
download_fault --fail-after-chunks 1
download_fault --garbage-on '"chunk":2}'
download_fault --drop-on '"chunk":2}'
download_fault --stall-on '"chunk":2}'
echo "element files: ok"
