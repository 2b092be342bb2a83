// Building a tree from a browse response and applying a full "read root"
// answer, next to the cost of parsing the same rows' JSON alone.
#include "generated_device.h"

#include "base/virtual_clock.h"
#include "tree/json.h"
#include "tree/nodes_system.h"

#include <benchmark/benchmark.h>

namespace {

using ferlo::bench::generateDevice;

constexpr int kNodes = 5000;

const ferlo::bench::GeneratedDevice& device() {
    static const auto generated = generateDevice(kNodes);
    return generated;
}

void reportPerRow(benchmark::State& state, std::size_t rows) {
    // Seconds per row, shown with an SI prefix (n for nanoseconds).
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(rows),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_ParseBrowseJsonOnly(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& text : device().browseJsonTexts) benchmark::DoNotOptimize(ferlo::parseJson(text));
    reportPerRow(state, device().browseJsonTexts.size());
}
BENCHMARK(BM_ParseBrowseJsonOnly)->Unit(benchmark::kMicrosecond);

void BM_BuildTree(benchmark::State& state) {
    ferlo::VirtualClock clock;
    for (auto _ : state) {
        ferlo::NodesSystem tree(device().browseResponse, "AA:BB:CC:DD:EE:FF", clock);
        benchmark::DoNotOptimize(tree.root);
    }
    reportPerRow(state, device().browseJsonTexts.size());
}
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMicrosecond);

void BM_ParseValueJsonOnly(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& text : device().valueJsonTexts) benchmark::DoNotOptimize(ferlo::parseJson(text));
    reportPerRow(state, device().valueJsonTexts.size());
}
BENCHMARK(BM_ParseValueJsonOnly)->Unit(benchmark::kMicrosecond);

void BM_ApplyReadRoot(benchmark::State& state) {
    ferlo::VirtualClock clock;
    ferlo::NodesSystem tree(device().browseResponse, "AA:BB:CC:DD:EE:FF", clock);
    for (auto _ : state) tree.interpretMessage(device().readRootAnswer);
    reportPerRow(state, device().valueJsonTexts.size());
}
BENCHMARK(BM_ApplyReadRoot)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
