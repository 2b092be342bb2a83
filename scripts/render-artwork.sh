#!/usr/bin/env bash
# Renders the artwork drawn in assets/src/ to the PNG and ICO files the application ships.
# The renderer is built on its own in build-artwork/ and needs only Qt's Gui and Svg modules
# (qt6-base-dev, qt6-svg-dev), not the rest of the project's dependencies.
#   scripts/render-artwork.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-artwork
configure=(-S tools/artwork -B "$build" -DCMAKE_BUILD_TYPE=Release)
# The generator can only be chosen when the folder is first configured.
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  configure+=(-G Ninja)
fi
cmake "${configure[@]}" >/dev/null
cmake --build "$build" --target ferlo-render-artwork >/dev/null
render="$build/ferlo-render-artwork"

# Qt wants a private runtime folder even when it draws offscreen; build machines without a
# login session have none, so lend it a temporary one instead of a warning per file.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

mkdir -p assets/Images assets/Icons

png() {
  "$render" png "$@"
  echo "rendered $2"
}

png assets/src/logo.svg assets/Images/logo_transparent.png 512
png assets/src/logo_dark.svg assets/Images/logo_dark_transparent.png 512
png assets/src/logo_square.svg assets/Images/logo_square.png 256 256
png assets/src/app_icon.svg assets/Images/app_icon.png 256 256
# The two smallest sizes come from their own drawing, with strokes heavy enough for 16 px.
"$render" ico assets/Images/app_icon.ico \
  16=assets/src/app_icon_small.svg 32=assets/src/app_icon_small.svg \
  48=assets/src/app_icon.svg 256=assets/src/app_icon.svg
echo "rendered assets/Images/app_icon.ico"

for svg in assets/src/icons/*.svg; do
  png "$svg" "assets/Icons/$(basename "$svg" .svg).png" 96 96
done
