#!/usr/bin/env bash
# Installs every Debian package Ferlo-Control needs to build, run and test.
# Idempotent: packages already present are left alone, and apt's lists are
# refreshed only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git clang-14 clang-format clang-tidy
  libclang-rt-14-dev libfuzzer-14-dev
  # core libraries
  nlohmann-json3-dev zlib1g-dev libsndfile1-dev libavahi-client-dev
  # Qt 6: widgets-free Quick application, links, charts, keychain
  qt6-base-dev qt6-declarative-dev qt6-serialport-dev qt6-connectivity-dev qt6-charts-dev
  qt6-5compat-dev qt6-svg-dev qt6-shadertools-dev qtkeychain-qt6-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qtqml-workerscript qml6-module-qt5compat-graphicaleffects
  qml6-module-qtcharts qml6-module-qttest qml6-module-qt-labs-platform
  # the file and folder dialogs: Qt Quick's own lists folders with the first; on a
  # desktop the platform's own dialog is used, through its platform theme
  qml6-module-qt-labs-folderlistmodel qt6-gtk-platformtheme qt6-xdgdesktopportal-platformtheme
  fonts-material-design-icons-iconfont
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth libgl1-mesa-dri dbus gnome-keyring avahi-daemon avahi-utils iproute2 locales
  nodejs mingw-w64
)
# Debian's nodejs comes without npm; other node packagings bring their own.
command -v npm >/dev/null 2>&1 || packages+=(npm)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The reference colour package the theme's oracle test runs under node, at the
# version package-lock.json pins; installed once, as the calling user.
install_color_oracle() {
  local oracle
  oracle="$(dirname "$0")/../tools/color_oracle"
  [ -d "$oracle/node_modules/@material/material-color-utilities" ] && return 0
  echo "install-deps: installing the colour oracle's npm package"
  npm ci --prefix "$oracle" --no-audit --no-fund
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  install_color_oracle
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
# Package scripts must not start services here: an avahi-daemon on the machine's own
# interfaces would send multicast. Tests start their own daemons inside a namespace.
policy=/usr/sbin/policy-rc.d
added_policy=0
if [ ! -e "$policy" ]; then
  as_root sh -c "printf '#!/bin/sh\nexit 101\n' > $policy && chmod +x $policy"
  added_policy=1
fi
cleanup() { [ "$added_policy" -eq 1 ] && as_root rm -f "$policy"; return 0; }
trap cleanup EXIT

as_root apt-get update -q
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
install_color_oracle
