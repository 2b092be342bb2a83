// One "read root" round over the in-memory link with a 1,000-node device:
// framing, chunking, assembly, the token session and applying the answer to
// the tree, next to applying the same answer alone.
#include "generated_device.h"

#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "session/in_memory_link.h"
#include "session/password_store.h"
#include "session/token_hash.h"
#include "tree/node_enum.h"
#include "tree/nodes_system.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kNodes = 1000;
constexpr const char* kId = "AA:BB:CC:DD:EE:FF";
const std::string kPassword = "secret";

const ferlo::bench::GeneratedDevice& device() {
    static const auto generated = ferlo::bench::generateDevice(kNodes);
    return generated;
}

// A protected device: every answer starts with a fresh challenge, and the
// request's token is checked the way firmware does it.
class ProtectedDevice : public ferlo::DeviceEndpoint {
public:
    std::string handle(const std::string& request) override {
        const bool authenticated = request.rfind("token " + ferlo::tokenFor(kPassword, challenge_) + "\r\n", 0) == 0;
        challenge_ = next();
        return "token " + challenge_ + (authenticated ? " Y\r\n" : " N\r\n") + device().readRootAnswer;
    }

private:
    std::string next() {
        counter_ = counter_ * 6364136223846793005ULL + 1442695040888963407ULL;
        static constexpr char digits[] = "0123456789ABCDEF";
        std::string text(16, '0');
        for (int i = 0; i < 16; ++i) text[i] = digits[(counter_ >> (i * 4)) & 0xF];
        return text;
    }
    std::uint64_t counter_ = 1;
    std::string challenge_ = "0000000000000000";
};

struct Rig {
    Rig() {
        ferlo::setDebugPrintSink([](std::string_view) {});
        passwords.setPassword(kId, kPassword);
        link = std::make_unique<ferlo::InMemoryLink>(
            ferlo::ConnectionContext{clock, passwords}, end, "in-memory", [this] { return tree.get(); },
            [] { return std::string(kId); }, &communicationInterface);
        link->connect({});
        clock.runDue();
        link->browsed = true;
    }
    ~Rig() { ferlo::resetDebugPrintSink(); }

    // One poll: queued and sent by the task, answered, checked 20 ms later, applied.
    void oneRound() {
        link->connectionTask();
        clock.advance(20);
    }

    ferlo::VirtualClock clock;
    ferlo::InMemoryPasswordStore passwords;
    ferlo::InMemoryCommunicationInterface communicationInterface;
    ferlo::InMemoryDeviceEnd end{clock, std::make_shared<ProtectedDevice>()};
    std::unique_ptr<ferlo::NodesSystem> tree =
        std::make_unique<ferlo::NodesSystem>(device().browseResponse, kId, clock);
    std::unique_ptr<ferlo::InMemoryLink> link;
};

void BM_ReadRootRound(benchmark::State& state) {
    Rig rig;
    rig.oneRound();  // the first answer brings the challenge
    const auto before = rig.end.requests().size();
    for (auto _ : state) rig.oneRound();
    auto* mode = dynamic_cast<ferlo::NodeEnum*>(rig.tree->getNodeFromPath("root\\f0\\p1"));
    if (rig.end.requests().size() - before != static_cast<std::size_t>(state.iterations()) || !rig.link->isSecure ||
        !mode || mode->value != "C")
        state.SkipWithError("the rounds did not run one authenticated exchange each, applied to the tree");
    ferlo::debugRows().clear();
}
BENCHMARK(BM_ReadRootRound)->Unit(benchmark::kMicrosecond);

void BM_ApplyReadRootOnly(benchmark::State& state) {
    ferlo::VirtualClock clock;
    ferlo::NodesSystem tree(device().browseResponse, kId, clock);
    for (auto _ : state) tree.interpretMessage(device().readRootAnswer);
}
BENCHMARK(BM_ApplyReadRootOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
