// The work an element transfer does besides waiting for the link: a 1 MiB
// element to lower-case hexadecimal digits and back, and gzip both ways.
#include "base/text.h"
#include "memory/element_format.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kElementBytes = 1024 * 1024;

// A preset-like element: some text, then mostly zeros, as devices pad them.
const std::string& element() {
    static const std::string bytes = [] {
        std::string b(kElementBytes, '\0');
        std::uint32_t x = 12345;
        for (std::size_t i = 0; i < kElementBytes / 4; ++i) {
            x = x * 1664525u + 1013904223u;
            b[i] = static_cast<char>('a' + (x >> 24) % 26);
        }
        return b;
    }();
    return bytes;
}

void reportBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kElementBytes));
}

void BM_HexEncode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ferlo::toLowerHex(element()));
    reportBytes(state);
}
BENCHMARK(BM_HexEncode)->Unit(benchmark::kMillisecond);

void BM_HexDecode(benchmark::State& state) {
    const auto digits = ferlo::toLowerHex(element());
    for (auto _ : state) benchmark::DoNotOptimize(ferlo::fromHex(digits));
    reportBytes(state);
}
BENCHMARK(BM_HexDecode)->Unit(benchmark::kMillisecond);

void BM_Gzip(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ferlo::gzipCompress(element()));
    reportBytes(state);
}
BENCHMARK(BM_Gzip)->Unit(benchmark::kMillisecond);

void BM_Gunzip(benchmark::State& state) {
    const auto compressed = *ferlo::gzipCompress(element());
    for (auto _ : state) benchmark::DoNotOptimize(ferlo::gunzip(compressed, kElementBytes));
    reportBytes(state);
}
BENCHMARK(BM_Gunzip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
