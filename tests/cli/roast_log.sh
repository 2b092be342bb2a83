#!/bin/sh
# ferloctl roast-log against ferlo-devsim's roaster on loopback TCP, its clock
# forty times faster: --start pre-heats, the roast is recorded from the charge
# to the end of cooling, and its CSV (and chart) land in --out.
# Arguments: FERLOCTL FERLO_DEVSIM
set -u
ctl=$1
sim=$2
. "$(dirname "$0")/devsim_on_tcp.sh"

start_sim "$d/amp.err"
"$ctl" --tcp "127.0.0.1:$port" --store-dir "$d" roast-log --out "$d/roasts" 2>"$d/err0"; r=$?
[ $r -eq 2 ] || fail "a device without a roaster exited $r"
grep -q 'has no roaster' "$d/err0" || fail "no message for a device without a roaster"

start_sim "$d/sim.err" --fixture roaster --speed 40
"$ctl" --tcp "127.0.0.1:$port" --store-dir "$d" roast-log --out "$d/roasts" --start >"$d/out" 2>"$d/err"; r=$?
[ $r -eq 0 ] || { cat "$d/err"; fail "roast-log exited $r"; }
csv=$(cat "$d/out")
[ -f "$csv" ] || fail "no CSV at '$csv'"
case "$csv" in "$d/roasts/roast-"*.csv) ;; *) fail "the CSV is not in --out: $csv" ;; esac
head -1 "$csv" | grep -q '^time_s,event,phase,bt_c,et_c,ht_c,xt_c,at_c,ror_c_per_min,' || fail "no header row"
sed -n 2p "$csv" | grep -q '^0.0,charge,ROASTING,' || fail "the first sample is not the charge"
grep -q ',drop,COOLING,' "$csv" || fail "no drop"
[ "$(tail -1 "$csv" | cut -d, -f3)" = COOLING ] || fail "the log does not end with cooling"
grep -q '^Total time: ' "$d/err" || fail "no figures"
# The chart beside the CSV, a real PNG picture.
png="${csv%.csv}.png"
[ -f "$png" ] || { cat "$d/err"; fail "no chart at $png"; }
[ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the chart is not a PNG"
grep -q "^chart: $png" "$d/err" || fail "the chart's path is not told"
echo "roast log: ok"
