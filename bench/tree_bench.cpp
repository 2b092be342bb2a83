// Building a tree from a browse response and applying a full "read root"
// answer, next to the cost of parsing the same rows' JSON alone; and the poll
// as it runs, with 0, 5 and 100 % of its rows changed at each answer.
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

// The poll: the same answer again and again, with a share of its rows changed
// each time (the argument, in percent). Two answers alternate, B differing
// from A in that share of its rows, so every application changes that many.
std::string withChangedRows(const std::string& answer, int percent) {
    std::string out;
    std::size_t start = 0;
    std::size_t row = 0;
    while (start < answer.size()) {
        const auto end = answer.find("\r\n", start);
        std::string line = answer.substr(start, end - start);
        // Every n-th row gets another value of the same kind.
        const bool change = percent > 0 && (row * percent) % 100 < static_cast<std::size_t>(percent);
        if (change) {
            const auto value = line.find("\"value\":") + 8;
            if (line[value] == '"') line.insert(value + 1, "z");
            else line.insert(line.size() - 1, "1");
        }
        out += line + "\r\n";
        start = end + 2;
        ++row;
    }
    return out;
}

void BM_ApplyPollAnswer(benchmark::State& state) {
    const int percent = static_cast<int>(state.range(0));
    const std::string& a = device().readRootAnswer;
    const std::string b = withChangedRows(a, percent);
    ferlo::VirtualClock clock;
    ferlo::NodesSystem tree(device().browseResponse, "AA:BB:CC:DD:EE:FF", clock);
    tree.interpretPollAnswer(a);
    bool second = true;
    for (auto _ : state) {
        tree.interpretPollAnswer(second ? b : a);
        second = !second;
    }
    reportPerRow(state, device().valueJsonTexts.size());
}
BENCHMARK(BM_ApplyPollAnswer)->Arg(0)->Arg(5)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
