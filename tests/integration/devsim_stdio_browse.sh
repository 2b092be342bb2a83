#!/bin/sh
# The built ferlo-devsim as a child process on standard input and output:
# a browse request gets the amplifier's tree, ended by a 0.
set -eu
devsim="$1"
out=$(mktemp)
trap 'rm -f "$out"' EXIT

printf 'browse root\0' | "$devsim" --stdio --fixture amp --latency 20 --split 500 2>/dev/null >"$out"

first=$(head -c 6 "$out")
last=$(tail -c 1 "$out" | od -An -tu1 | tr -d ' \n')
zeros=$(tr -cd '\000' <"$out" | wc -c)
[ "$first" = 'root:{' ] || { echo "answer begins with '$first'"; exit 1; }
[ "$last" = 0 ] || { echo "answer ends with byte '$last', not 0"; exit 1; }
[ "$zeros" -eq 1 ] || { echo "$zeros zero bytes in the answer"; exit 1; }
echo "ferlo-devsim answered $(wc -c <"$out") bytes"
