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
#include "test_support.h"
#include "tree/node_float.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace ferlo {
namespace {

// Runs the event loop until `condition` holds or `limitMs` of real time passed.
bool waitFor(const std::function<bool()>& condition, int limitMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class SerialSimulator {
public:
    explicit SerialSimulator(const std::string& linkPath) {
        process_.setProgram(FERLO_DEVSIM_PROGRAM);
        process_.setArguments({"--serial-link", QString::fromStdString(linkPath), "--fixture", "amp"});
        process_.start();
    }
    ~SerialSimulator() { kill(); }

    // True once the simulator said the link is there.
    bool ready() {
        QString err;
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 10000) {
            if (process_.state() == QProcess::NotRunning) return false;
            process_.waitForReadyRead(200);
            err += QString::fromLocal8Bit(process_.readAllStandardError());
            if (err.contains("ferlo-devsim: serial link ")) return true;
        }
        return false;
    }

    // Without a chance to clean up: the link stays behind, leading nowhere.
    void kill() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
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
    QProcess networkDevice;
    networkDevice.setProgram(FERLO_DEVSIM_PROGRAM);
    networkDevice.setArguments({"--tcp", "127.0.0.1:0", "--fixture", "amp"});
    networkDevice.start();
    int port = 0;
    {
        static const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
        QString err;
        QElapsedTimer elapsed;
        elapsed.start();
        while (port == 0 && elapsed.elapsed() < 10000 && networkDevice.state() != QProcess::NotRunning) {
            networkDevice.waitForReadyRead(200);
            err += QString::fromLocal8Bit(networkDevice.readAllStandardError());
            if (const auto match = listening.match(err); match.hasMatch()) port = match.captured(1).toInt();
        }
    }
    ASSERT_GT(port, 0);

    auto serialOwned = std::make_unique<IoxSerialCommunicationInterface>(
        clock, std::make_shared<QtSerialPortList>(std::vector<std::string>{linkPath}));
    auto tcpOwned = std::make_unique<IoxSocketCommunicationInterface>(clock, makeQtNetworkPlatform());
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

    networkDevice.kill();
    networkDevice.waitForFinished(5000);
}

}  // namespace
}  // namespace ferlo

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
