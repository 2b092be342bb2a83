// libFuzzer target: the browse builder and the value-message applier, with
// the tree queries run over whatever got built. Input: a browse response, then
// optionally a byte 0 and value messages separated by further bytes 0.
#include "base/debug_log.h"
#include "base/text.h"
#include "base/virtual_clock.h"
#include "tree/node_description.h"
#include "tree/node_float.h"
#include "tree/nodes_system.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = [] {
        ferlo::setDebugPrintSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;

    // Bytes arrive as the device's one-byte characters.
    const auto text = ferlo::latin1ToUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    auto parts = ferlo::splitString(text, std::string(1, '\0'));

    ferlo::VirtualClock clock;
    ferlo::NodesSystem tree(parts.front(), "AA:BB:CC:DD:EE:FF", clock);
    tree.compileEnablerNodesCache();
    for (std::size_t i = 1; i < parts.size(); ++i) tree.interpretMessage(parts[i]);

    for (const auto& node : tree.allNodes) {
        (void)tree.getEnablersOf(node->getPath());
        (void)tree.getControllersOf(node->getPath());
        (void)ferlo::jsonDump(ferlo::describeNode(*node));
        if (auto* f = dynamic_cast<ferlo::NodeFloat*>(node.get())) {
            (void)f->toValueString();
            f->setCandidateValue(f->value * 3);
        }
    }
    (void)tree.getMultiControllersCache();
    clock.advance(4000);  // node ticks and candidate expiry
    return 0;
}
