#!/usr/bin/env bash
# Fuzzes a parser of outside input with libFuzzer (clang-14, AddressSanitizer).
#   scripts/fuzz.sh [TARGET] [SECONDS]   TARGET: tree (default), exchange, store, transfer, wav or roast; SECONDS: 600 (default)
# Findings land in fuzz/findings/; turn each one into a unit test.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-tree}
seconds=${2:-600}

bash scripts/install-deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERLO_FUZZ=ON -DFERLO_CORE_ONLY=ON \
  -DFERLO_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer" >/dev/null
cmake --build build-fuzz --target "${target}_fuzz"

mkdir -p "build-fuzz/corpus/$target" fuzz/findings
./build-fuzz/fuzz/"${target}_fuzz" "build-fuzz/corpus/$target" "fuzz/corpus/$target" \
  -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
  -artifact_prefix=fuzz/findings/ -print_final_stats=1
