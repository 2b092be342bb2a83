#!/bin/sh
# A real DNS-SD round trip, kept off the machine's own network: a network
# namespace of its own with a veth pair, a private system bus, an Avahi daemon
# on the pair only, two announcing simulators under one requested name, and
# the application's core discovering, connecting and browsing them.
#
# Usage: dnssd_round_trip.sh FERLO_DEVSIM DNSSD_DISCOVERY_TEST FERLOCTL
# Exit codes: 0 passed, 1 failed, 77 skipped (no namespace can be made here).

set -u
devsim=$1
discovery=$2
ferloctl=$3
skip() {
    echo "SKIPPED: $*"
    exit 77
}

[ "$(id -u)" = 0 ] || skip "needs root to create a network namespace"
for tool in ip unshare mount dbus-daemon avahi-daemon; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

ns=ferlo-dnssd-$$
tmp=$(mktemp -d /tmp/ferlo-dnssd.XXXXXX) || exit 1
pids=""
have_ns=no

cleanup() {
    # Everything by the pid it was started with, the daemon by the one it wrote.
    [ -s "$tmp/run/avahi-daemon/pid" ] && pids="$pids $(cat "$tmp/run/avahi-daemon/pid")"
    for pid in $pids; do kill "$pid" 2>/dev/null; done
    for pid in $pids; do
        i=0
        while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
        kill -9 "$pid" 2>/dev/null
    done
    [ $have_ns = yes ] && ip netns del "$ns"
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

ip netns add "$ns" 2>"$tmp/netns.err" || skip "ip netns add failed: $(cat "$tmp/netns.err")"
have_ns=yes
in_ns() { ip netns exec "$ns" "$@"; }

fail() {
    echo "FAILED: $*"
    for log in "$tmp"/*.log; do
        [ -f "$log" ] && { echo "--- $log"; tail -n 30 "$log"; }
    done
    exit 1
}

# 1. Loopback, and a veth pair whose two ends talk multicast to each other.
in_ns ip link set lo up &&
    in_ns ip link add va type veth peer name vb &&
    in_ns ip link set va multicast on up &&
    in_ns ip link set vb multicast on up &&
    in_ns ip addr add 10.77.0.1/24 dev va &&
    in_ns ip addr add 10.77.0.2/24 dev vb || fail "can't set up the namespace's interfaces"

# 2. A private system bus: the Avahi daemon and its clients meet there.
sed -e '/<pidfile>/d' -e 's|<includedir>system.d</includedir>|<includedir>/usr/share/dbus-1/system.d</includedir>|' \
    /usr/share/dbus-1/system.conf >"$tmp/bus.conf"
bus_pid=$(dbus-daemon --config-file="$tmp/bus.conf" --address="unix:path=$tmp/bus" --fork --print-pid) ||
    fail "can't start the private system bus"
pids="$pids $bus_pid"
DBUS_SYSTEM_BUS_ADDRESS="unix:path=$tmp/bus"
export DBUS_SYSTEM_BUS_ADDRESS

# 3. The daemon, on the pair only. It keeps its pid file and socket under
# /run/avahi-daemon: a private mount of our own /run keeps them apart from
# anything of the host's.
cat >"$tmp/avahi-daemon.conf" <<CONF
[server]
host-name=ferlo-dnssd
use-ipv4=yes
use-ipv6=no
allow-interfaces=va,vb
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF
mkdir -p "$tmp/run/avahi-daemon"
in_ns unshare -m --propagation private sh -c \
    'mount --bind "$1/run" /run && exec avahi-daemon -f "$1/avahi-daemon.conf" --no-drop-root --no-chroot --no-rlimits -D' \
    sh "$tmp" >"$tmp/avahi.log" 2>&1 || fail "can't start avahi-daemon"
i=0
until [ -s "$tmp/run/avahi-daemon/pid" ]; do
    [ $i -lt 100 ] || fail "avahi-daemon wrote no pid file"
    sleep 0.1
    i=$((i + 1))
done

# 4. Two simulators announce under the same name: the second must take
# another one. They listen on every address of the namespace.
announce() {
    in_ns "$devsim" --tcp 0.0.0.0:0 --fixture "$1" --announce --announce-name "Ferlo bench" 2>"$tmp/$1.log" &
    pids="$pids $!"
}
announce amp
announce roaster
for fixture in amp roaster; do
    i=0
    until grep -q "announced as" "$tmp/$fixture.log"; do
        [ $i -lt 150 ] || fail "the $fixture simulator did not announce itself"
        sleep 0.1
        i=$((i + 1))
    done
done
amp_name=$(sed -n 's/^ferlo-devsim: announced as //p' "$tmp/amp.log")
roaster_name=$(sed -n 's/^ferlo-devsim: announced as //p' "$tmp/roaster.log")
echo "announced: \"$amp_name\" and \"$roaster_name\""
[ "$amp_name" != "$roaster_name" ] || fail "both simulators announced as \"$amp_name\""

in_ns timeout 45 "$discovery" "3C:71:BF:4A:2E:12=Ferlo FX50" "84:F7:03:A1:B2:C5=Qor R1000" >"$tmp/discovery.log" 2>&1
status=$?
cat "$tmp/discovery.log"
[ $status = 0 ] || fail "discovery test ended with $status"

# What a user sees: ferloctl discover lists both devices with their addresses.
in_ns timeout 30 "$ferloctl" discover --seconds 6 >"$tmp/ferloctl.log" 2>"$tmp/ferloctl.err" || {
    cat "$tmp/ferloctl.err"
    fail "ferloctl discover failed"
}
cat "$tmp/ferloctl.log"
for expected in '"physical_id":"3C:71:BF:4A:2E:12","name":"Ferlo FX50","address":"10.77.0.' \
                '"physical_id":"84:F7:03:A1:B2:C5","name":"Qor R1000","address":"10.77.0.'; do
    grep -qF "$expected" "$tmp/ferloctl.log" || fail "ferloctl discover did not list $expected"
done
echo "PASSED"
