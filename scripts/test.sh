#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the full build (warnings as errors) and all its tests (unit, integration, ui);
#   2. the Qt-free core again with AddressSanitizer + UBSan, and its tests.
# Build folders: build/ and build-asan/ (kept between runs, ccache makes rebuilds cheap).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ferlo-ccache}"

echo "== full build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERLO_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300

echo "== core with AddressSanitizer + UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFERLO_WERROR=ON -DFERLO_SANITIZE=ON \
  -DFERLO_CORE_ONLY=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 300
