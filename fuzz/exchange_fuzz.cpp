// libFuzzer target: what a device sends back. The input is cut into chunks
// (each chunk's first byte gives its length) delivered during a "read root"
// exchange and the poll after it: answer assembly, the token row and the
// value message all read it.
#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "session/in_memory_link.h"
#include "session/password_store.h"
#include "tree/nodes_system.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

const std::string kBrowse =
    "root:{\"type\":\"item\"}\r\nroot\\sys:{\"type\":\"item\"}\r\n"
    "root\\sys\\_name:{\"type\":\"item\",\"value\":\"Fuzz\"}\r\nroot\\gain:{\"type\":\"float\",\"max\":10.0}\r\n"
    "root\\mode:{\"type\":\"enum\",\"options\":[\"A\",\"B\"]}\r\nroot\\c:{\"type\":\"ctrl\",\"value\":[1,2]}\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = [] {
        ferlo::setDebugPrintSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;

    ferlo::VirtualClock clock;
    ferlo::InMemoryPasswordStore passwords;
    passwords.setPassword("AA:BB:CC:DD:EE:FF", "secret");
    auto tree = std::make_unique<ferlo::NodesSystem>(kBrowse, "AA:BB:CC:DD:EE:FF", clock);
    ferlo::InMemoryCommunicationInterface communicationInterface;
    // The device itself says nothing: the fuzzer's bytes are its answers.
    ferlo::InMemoryDeviceEnd device(clock, std::make_shared<ferlo::FunctionDeviceEndpoint>(nullptr));
    device.behaviour.answers = false;
    ferlo::InMemoryLink link(ferlo::ConnectionContext{clock, passwords}, device, "fuzz", [&] { return tree.get(); },
                             [] { return std::string("AA:BB:CC:DD:EE:FF"); }, &communicationInterface);
    link.connect({});
    clock.runDue();
    link.browsed = true;

    std::size_t at = 0;
    while (at < size) {
        link.connectionTask();
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        device.sendRaw(std::string_view(reinterpret_cast<const char*>(data) + at + 1, length));
        at += 1 + length;
        clock.advance(20);
    }
    clock.advance(6000);  // whatever is still open times out
    ferlo::debugRows().clear();
    return 0;
}
