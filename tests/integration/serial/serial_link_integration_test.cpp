// The whole core over the serial link: the built simulator serves a
// pseudo-terminal, the link's port-list run probes it as a USB port, the
// device set connects, browses, polls and writes, and then the simulator
// dies and takes the terminal with it.

#include "links/ioxserial_communication_interface.h"
#include "links/ioxsocket_communication_interface.h"
#include "links/qt_network_platform.h"
#include "links/qt_serial_platform.h"
#include "platform/qt_clock.h"
#include "session/application_core.h"
#include "session/credential_store.h"
#include "qt_test_support.h"
#include "test_support.h"
#include "tree/node_float.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace ferlo {
namespace {

using testing::waitFor;

// The built simulator serving a pseudo-terminal behind `linkPath`.
class SerialSimulator : public testing::DevsimProcess {
public:
    explicit SerialSimulator(const std::string& linkPath)
        : DevsimProcess(FERLO_DEVSIM_PROGRAM,
                        {"--serial-link", QString::fromStdString(linkPath), "--fixture", "amp"}) {}
    // True once the simulator said the link is there.
    bool ready() { return !waitForLog("ferlo-devsim: serial link ").isEmpty(); }
};

TEST(SerialLink, ProbeListConnectBrowsePollWriteAndLoseThePort) {
    testing::TemporaryFolder documents("ferlo-serial-link");
    testing::TemporaryFolder ttys("ferlo-serial-pty");
    const std::string linkPath = (ttys.path() / "ttyFERLO").string();
    InMemoryCredentialStore credentials;
    QtClock clock;
    ApplicationCore core(clock, documents.path().string(), credentials);

    SerialSimulator simulator(linkPath);
    ASSERT_TRUE(simulator.ready());

    auto owned = std::make_unique<IoxSerialCommunicationInterface>(
        clock, std::make_shared<QtSerialPortList>(std::vector<std::string>{linkPath}));
    auto* link = owned.get();
    std::vector<std::unique_ptr<CommunicationInterface>> interfaces;
    interfaces.push_back(std::move(owned));
    core.start(std::move(interfaces));

    // The identifier's base address with its last byte raised by 2.
    const std::string id = "3C:71:BF:4A:2E:12";
    const auto listed = [&] { return core.scanDevices().hasDevice(id, *link); };
    ASSERT_TRUE(waitFor(listed, IoxSerialCommunicationInterface::kTaskInterval + 4000));
    const auto* entry = core.scanDevices().findDevice(id);
    EXPECT_EQ(entry->name, "Ferlo FX50");
    EXPECT_EQ(entry->protocols.front().remoteId, linkPath);
    // The link lists, and so probes, the test's own port and none of the machine's.
    EXPECT_EQ(link->availablePorts, std::vector<std::string>{linkPath});

    ConnectionsSet& devices = core.connectionSet();
    core.connectionSupervisor().requestConnection(id);
    ASSERT_TRUE(waitFor([&] { return devices.isBrowsed(id); }, 10000));
    EXPECT_TRUE(devices.isConnectedToInterface(id, link));

    auto* meter = dynamic_cast<NodeFloat*>(devices.getNodeFromPath(id, "root\\sys\\_meters\\_inL"));
    ASSERT_NE(meter, nullptr);
    const double first = meter->value;
    EXPECT_TRUE(waitFor([&] { return meter->value != first; }, 5000));

    nodeFloatTransmitData(devices, id, "root\\app\\volume", -3.25);
    auto* volume = dynamic_cast<NodeFloat*>(devices.getNodeFromPath(id, "root\\app\\volume"));
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(waitFor([&] { return volume->value == -3.25 && !volume->candidateValue; }, 5000));

    // The adapter goes: the connection closes and the next port-list run
    // withdraws the device.
    simulator.kill();
    EXPECT_TRUE(waitFor([&] { return !devices.isConnected(id); }, Connection::kAnswerTimeout + 3000));
    EXPECT_TRUE(waitFor([&] { return !listed(); }, IoxSerialCommunicationInterface::kTaskInterval + 2000));
    EXPECT_TRUE(link->serialScanHistoryList.empty());
}

// The same device (the same fixture, so the same identifier) on the network
// and on a USB port at once: one scan entry with both links, and the link
// the device set takes is the serial one.
TEST(SerialLink, DeviceOnTheNetworkAndOnAPortIsOneEntryDrivenOverSerial) {
    testing::TemporaryFolder documents("ferlo-two-links");
    testing::TemporaryFolder ttys("ferlo-two-links-pty");
    const std::string linkPath = (ttys.path() / "ttyFERLO").string();
    InMemoryCredentialStore credentials;
    QtClock clock;
    ApplicationCore core(clock, documents.path().string(), credentials);

    SerialSimulator serialDevice(linkPath);
    ASSERT_TRUE(serialDevice.ready());
    testing::DevsimProcess networkDevice(FERLO_DEVSIM_PROGRAM, {"--tcp", "127.0.0.1:0", "--fixture", "amp"});
    const int port = networkDevice.tcpPort();
    ASSERT_GT(port, 0);

    auto serialOwned = std::make_unique<IoxSerialCommunicationInterface>(
        clock, std::make_shared<QtSerialPortList>(std::vector<std::string>{linkPath}));
    // No service discovery: the test reaches only the simulators it starts.
    auto tcpOwned = std::make_unique<IoxSocketCommunicationInterface>(
        clock, makeQtNetworkPlatform(std::make_unique<NoServiceBrowser>()));
    auto* serial = serialOwned.get();
    auto* tcp = tcpOwned.get();
    tcp->watchDeviceSet(core.connectionSet());
    std::vector<std::unique_ptr<CommunicationInterface>> interfaces;
    interfaces.push_back(std::move(tcpOwned));
    interfaces.push_back(std::move(serialOwned));
    core.start(std::move(interfaces));

    std::optional<IoxSocketCommunicationInterface::AddResult> added;
    tcp->addDeviceByAddress("127.0.0.1:" + std::to_string(port), [&](const auto& result) { added = result; });
    ASSERT_TRUE(waitFor([&] { return added.has_value(); }, 12000));
    ASSERT_TRUE(added->ok) << added->error;
    const std::string id = "3C:71:BF:4A:2E:12";
    EXPECT_EQ(added->physicalID, id);  // the network derives what the port does

    const auto bothListed = [&] {
        return core.scanDevices().hasDevice(id, *serial) && core.scanDevices().hasDevice(id, *tcp);
    };
    ASSERT_TRUE(waitFor(bothListed, IoxSerialCommunicationInterface::kTaskInterval + 6000));
    std::size_t entries = 0;
    for (const auto& entry : core.scanDevices().entries()) entries += entry.physicalID == id ? 1 : 0;
    EXPECT_EQ(entries, 1u);

    ConnectionsSet& devices = core.connectionSet();
    core.connectionSupervisor().requestConnection(id);
    ASSERT_TRUE(waitFor([&] { return devices.isBrowsed(id); }, 10000));
    EXPECT_TRUE(devices.isConnectedToInterface(id, serial));
    EXPECT_FALSE(devices.isConnectedToInterface(id, tcp));
}

}  // namespace
}  // namespace ferlo

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
