#!/bin/sh
# Runs a command on a private session bus, so a test never sees or touches
# the keyring of whoever runs it. Usage: with_session_bus.sh MODE COMMAND...
#   keyring     the bus has an unlocked gnome-keyring of its own;
#   no-keyring  the bus offers no service at all (nothing can be started on
#               demand), as on a desktop without a keyring.
# The temporary folders and the keyring daemon go when the command ends.
set -eu
mode=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case "$mode" in
keyring)
  dbus-run-session -- sh -c '
    export XDG_RUNTIME_DIR="$1/run" HOME="$1/home"
    mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    shift
    eval "$(printf pw | gnome-keyring-daemon --unlock --components=secrets)"
    status=0
    "$@" || status=$?
    [ -n "${GNOME_KEYRING_PID:-}" ] && kill "$GNOME_KEYRING_PID" 2>/dev/null
    exit $status
  ' with_session_bus "$work" "$@"
  ;;
no-keyring)
  cat >"$work/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-run-session --config-file="$work/bus.conf" -- "$@"
  ;;
*)
  echo "with_session_bus.sh: unknown mode $mode" >&2
  exit 2
  ;;
esac
