// A link that goes while an operation waits on it: the operation fails as the
// link reports its close, not at the answer time-out seconds later. On
// loopback TCP the built simulator hangs up at the operation's request; behind
// a pty it dies with the request unanswered.

#include "links/ioxserial_communication_interface.h"
#include "links/ioxsocket_communication_interface.h"
#include "links/qt_network_platform.h"
#include "links/qt_serial_platform.h"
#include "memory/fw_update_handler.h"
#include "memory/item_list_transfers.h"
#include "platform/qt_clock.h"
#include "qt_test_support.h"
#include "session/application_core.h"
#include "session/credential_store.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {
namespace {

using testing::waitFor;

// Well under the answer time-out: the close, seen at once, and the few
// exchanges of the operation before the one the device hangs up at.
constexpr qint64 kPromptly = 500;

// The core over one real link, started on a documents folder of the test's.
struct LinkWorld {
    using MakeLink = std::function<std::unique_ptr<CommunicationInterface>(Clock& clock)>;

    LinkWorld(const std::filesystem::path& documents, const MakeLink& makeLink)
        : core(clock, documents.string(), credentials) {
        auto link = makeLink(clock);
        linkInterface = link.get();
        if (auto* tcp = dynamic_cast<IoxSocketCommunicationInterface*>(linkInterface))
            tcp->watchDeviceSet(core.connectionSet());
        std::vector<std::unique_ptr<CommunicationInterface>> interfaces;
        interfaces.push_back(std::move(link));
        core.start(std::move(interfaces));
    }

    // Connects the listed device and waits for its tree.
    bool connect(const std::string& id, int listedWithinMs) {
        if (!waitFor([&] { return core.scanDevices().hasDevice(id, *linkInterface); }, listedWithinMs)) return false;
        core.connectionSupervisor().requestConnection(id);
        return waitFor([&] { return core.connectionSet().isBrowsed(id); }, 10000);
    }

    InMemoryCredentialStore credentials;
    QtClock clock;
    ApplicationCore core;
    CommunicationInterface* linkInterface = nullptr;
};

// The device an operation runs on, and a folder it may write into.
struct Target {
    ConnectionsSet& devices;
    Clock& clock;
    std::string id;
    std::string folder;
};
// Starts an operation that ends with `ended(failed, why)`; what it returns
// keeps the operation alive.
using Ended = std::function<void(bool failed, const std::string& why)>;
using Start = std::function<std::shared_ptr<void>(const Target& target, Ended ended)>;

std::shared_ptr<void> writeVolume(const Target& target, Ended ended) {
    target.devices.transmitMessage(
        target.id, R"(write root\app\volume:{"value":-3.25})", true, [ended](const std::string&) { ended(false, ""); },
        [ended](const std::string&) { ended(true, "the write failed"); });
    return nullptr;
}

struct Measured {
    std::optional<bool> failed;
    std::string why;
    qint64 tookMs = -1;
    bool linkUpAtTheEnd = true;  // false: the link's loss ended it
};

// Runs the operation; `cut`, if any, takes the link down once it runs. The
// time is measured from the cut, or else from the start.
Measured run(const Start& start, const Target& target, const std::function<void()>& cut = {}) {
    Measured measured;
    QElapsedTimer elapsed;
    elapsed.start();
    auto keep = start(target, [&](bool failed, const std::string& why) {
        if (measured.failed) return;
        measured.failed = failed;
        measured.why = why;
        measured.linkUpAtTheEnd = target.devices.isBrowsed(target.id);
        measured.tookMs = elapsed.elapsed();
    });
    if (cut) {
        cut();
        elapsed.restart();
    }
    waitFor([&] { return measured.failed.has_value(); }, 3 * Connection::kAnswerTimeout);
    return measured;
}

void expectFailedPromptly(const Measured& measured, const std::string& what) {
    ASSERT_TRUE(measured.failed.has_value()) << what << ": no end";
    EXPECT_TRUE(*measured.failed) << what;
    EXPECT_FALSE(measured.linkUpAtTheEnd) << what << ": " << measured.why;
    EXPECT_LT(measured.tookMs, kPromptly) << what;
    std::cout << what << ": failed after " << measured.tookMs << " ms (" << measured.why << ")\n";
}

struct HangUpCase {
    const char* name;
    const char* dropOn;  // the simulator hangs up at the first request holding this
    Start start;
};
void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }

class DeviceHangsUp : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(DeviceHangsUp, TheOperationWaitingOnTheLinkFailsAtOnce) {
    testing::TemporaryFolder documents("ferlo-hang-up");
    // No service discovery: the test reaches only the simulator it starts.
    LinkWorld world(documents.path(), [](Clock& clock) {
        return std::make_unique<IoxSocketCommunicationInterface>(
            clock, makeQtNetworkPlatform(std::make_unique<NoServiceBrowser>()));
    });
    auto* tcp = dynamic_cast<IoxSocketCommunicationInterface*>(world.linkInterface);
    testing::DevsimProcess simulator(FERLO_DEVSIM_PROGRAM,
                                     {"--tcp", "127.0.0.1:0", "--fixture", "amp", "--drop-on", GetParam().dropOn});
    const int port = simulator.tcpPort();
    ASSERT_GT(port, 0);
    std::optional<IoxSocketCommunicationInterface::AddResult> added;
    tcp->addDeviceByAddress("127.0.0.1:" + std::to_string(port), [&](const auto& result) { added = result; });
    ASSERT_TRUE(waitFor([&] { return added.has_value(); }, 12000));
    ASSERT_TRUE(added->ok) << added->error;
    ASSERT_TRUE(world.connect(added->physicalID, 8000));

    // From the start: the exchanges before the one cut take a few ms.
    const Target target{world.core.connectionSet(), world.clock, added->physicalID, documents.path().string()};
    expectFailedPromptly(run(GetParam().start, target), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceHangsUp,
    ::testing::Values(HangUpCase{"plainWrite", R"(write root\app\volume)", writeVolume},
                      // Two chunks come, the third request is cut.
                      HangUpCase{"elementDownload", R"("chunk":3})",
                                 [](const Target& target, Ended ended) {
                                     ItemListTransfers::Settings settings;
                                     settings.downloadFolder = target.folder;
                                     auto transfers = ItemListTransfers::create(target.devices, target.clock, target.id,
                                                                                R"(root\mem\ir_lst)", settings);
                                     transfers->downloadAtIdx(0, [ended, raw = transfers.get()](bool failed) {
                                         ended(failed, raw->lastError);
                                     });
                                     return std::shared_ptr<void>(transfers);
                                 }},
                      // The start is answered, the first packet is cut ("supd " holds no "upd 5a").
                      HangUpCase{"firmwarePacket", "upd 5a",
                                 [](const Target& target, Ended ended) {
                                     auto handler = std::make_shared<FWUpdateHandler>(target.devices, target.id);
                                     handler->startFWUpdate(target.id, "fw.bin", std::string(4096, '\x5a'), {},
                                                            [ended, raw = handler.get()](FWUpdateResult result) {
                                                                ended(result != FWUpdateResult::success,
                                                                      raw->lastError);
                                                            });
                                     return std::shared_ptr<void>(handler);
                                 }}),
    [](const auto& info) { return info.param.name; });

// A USB adapter pulled out while a write waits for its answer: the port's
// failure ends the write, which is not lost with the connection.
TEST(PortGoes, TheWriteWaitingOnItFailsAtOnce) {
    testing::TemporaryFolder documents("ferlo-port-goes");
    testing::TemporaryFolder ttys("ferlo-port-goes-pty");
    const std::string linkPath = (ttys.path() / "ttyFERLO").string();
    // Silent at the write: it stays in flight until the port goes.
    testing::DevsimProcess simulator(FERLO_DEVSIM_PROGRAM, {"--serial-link", QString::fromStdString(linkPath),
                                                            "--fixture", "amp", "--stall-on", "write "});
    ASSERT_FALSE(simulator.waitForLog("ferlo-devsim: serial link ").isEmpty());
    LinkWorld world(documents.path(), [&](Clock& clock) {
        return std::make_unique<IoxSerialCommunicationInterface>(
            clock, std::make_shared<QtSerialPortList>(std::vector<std::string>{linkPath}));
    });
    const std::string id = "3C:71:BF:4A:2E:12";
    ASSERT_TRUE(world.connect(id, IoxSerialCommunicationInterface::kTaskInterval + 4000));

    ConnectionsSet& devices = world.core.connectionSet();
    const auto writeInFlight = [&] {
        const auto* device = devices.getDevice(id);
        if (device == nullptr || device->connections.empty()) return false;
        const auto& connection = *device->connections.front();
        const bool queued = std::any_of(connection.messageQueue.begin(), connection.messageQueue.end(),
                                        [](const Message& m) { return m.text.rfind("write ", 0) == 0; });
        return connection.busy && !queued;
    };
    const Target target{devices, world.clock, id, documents.path().string()};
    expectFailedPromptly(run(writeVolume, target,
                             [&] {
                                 ASSERT_TRUE(waitFor(writeInFlight, 5000));
                                 simulator.kill();
                             }),
                         "pty, from the simulator's death");
}

}  // namespace
}  // namespace ferlo

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
