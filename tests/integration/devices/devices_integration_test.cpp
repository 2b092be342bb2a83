// Two devices driven through the whole core: the start-up registers, the
// supervisor, the device set and its logical devices, the real connection
// exchange and token session, with the simulated amplifier and roaster at the
// other end of in-memory links. Links drop and come back; all in virtual time.

#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "devsim/device_simulator.h"
#include "session/application_core.h"
#include "session/credential_store.h"
#include "session/in_memory_link.h"
#include "session/unsupported_communication_interface.h"
#include "tree/node_float.h"
#include "tree/node_item.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace ferlo {
namespace {

constexpr char kAmp[] = "3C:71:BF:4A:2E:12";
constexpr char kRoaster[] = "84:F7:03:A1:B2:C5";
constexpr char kOutputLevel[] = "root\\settings\\io\\out_lvl";

std::shared_ptr<DeviceSimulator> simulatorFor(const char* fixture, Clock& clock, SimulatorOptions options = {}) {
    std::shared_ptr<DeviceSimulator> simulator =
        DeviceSimulator::fromFile(std::string(FERLO_DEVSIM_FIXTURES_DIR) + "/" + fixture, clock, options);
    return simulator;
}

class DevicesIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDebugPrintSink([](std::string_view) {});
    }
    void TearDown() override { resetDebugPrintSink(); }

    void start() {
        ASSERT_TRUE(ampSimulator && roasterSimulator);
        auto link = std::make_unique<InMemoryCommunicationInterface>(clock, "TcpStandIn", 2);
        link->addReachableDevice(kAmp, "Ferlo FX50", "10.0.0.5:80", ampEnd);
        link->addReachableDevice(kRoaster, "Qor R1000", "10.0.0.6:80", roasterEnd);
        auto interfaces = standInCommunicationInterfaces();
        interfaces.push_back(std::move(link));
        core.start(std::move(interfaces));
    }

    // Steps time in poll-sized slices until `done` holds or `limit` ms passed.
    bool waitFor(const std::function<bool()>& done, Millis limit) {
        for (Millis waited = 0; waited <= limit; waited += 100) {
            if (done()) return true;
            clock.advance(100);
        }
        return done();
    }

    template <typename T>
    T* appNode(const char* id, const std::string& path) {
        return dynamic_cast<T*>(core.connectionSet().getNodeFromPath(id, path));
    }

    VirtualClock clock{1'000'000};
    InMemoryCredentialStore credentials;
    ApplicationCore core{clock, "", credentials};
    std::shared_ptr<DeviceSimulator> ampSimulator = simulatorFor("amp.browse", clock);
    std::shared_ptr<DeviceSimulator> roasterSimulator = [this] {
        SimulatorOptions options;
        options.password = "roast";
        options.challengeSeed = 11;
        return simulatorFor("roaster.browse", clock, options);
    }();
    InMemoryDeviceEnd ampEnd{clock, ampSimulator};
    InMemoryDeviceEnd roasterEnd{clock, roasterSimulator};
};

TEST_F(DevicesIntegrationTest, TwoDevicesAreDrivenAndADroppedLinkIsConnectedAgain) {
    start();
    core.storageEngine().cachePassword(kRoaster, "roast");
    auto& devices = core.connectionSet();

    core.connectionSupervisor().requestConnection(kAmp);
    core.connectionSupervisor().requestConnection(kRoaster);
    ASSERT_TRUE(waitFor([&] { return devices.isBrowsed(kAmp) && devices.isBrowsed(kRoaster); }, 1000));
    EXPECT_EQ(appNode<NodeItem>(kAmp, "root\\sys\\_name")->value, "Ferlo FX50");
    EXPECT_EQ(appNode<NodeItem>(kRoaster, "root\\sys\\_name")->value, "Qor R1000");
    EXPECT_EQ(core.highlightedDevices().getHighlightedPhysicalID(), kRoaster);
    // The stored password opens the roaster's session.
    ASSERT_TRUE(waitFor([&] { return devices.isSecure(kRoaster); }, 500));
    EXPECT_TRUE(devices.requiresPassword(kRoaster));
    EXPECT_FALSE(devices.requiresPassword(kAmp));
    // The alias the device has is what the store keeps for when it is away.
    EXPECT_EQ(core.storageEngine().getAlias(kAmp), appNode<NodeItem>(kAmp, "root\\sys\\alias")->value);

    // A write reaches the amplifier and comes back through the poll.
    devices.transmitMessage(kAmp, std::string("write ") + kOutputLevel + ":{\"value\":3.500000}");
    ASSERT_TRUE(waitFor([&] { return appNode<NodeFloat>(kAmp, kOutputLevel)->value == 3.5; }, 1000));
    EXPECT_EQ(dynamic_cast<NodeFloat*>(ampSimulator->node(kOutputLevel))->value, 3.5);

    // The amplifier hangs up. The roaster carries on; the supervisor brings
    // the amplifier back, since the user's request still stands.
    const auto firstRun = *devices.getDevice(kAmp)->firstBrowsedAt;
    ampEnd.dropLink();
    EXPECT_FALSE(devices.isConnected(kAmp));
    EXPECT_NE(devices.getNodeFromPath(kAmp, kOutputLevel), nullptr);  // the tree outlives the link
    const auto roasterRequests = roasterEnd.requests().size();
    ASSERT_TRUE(waitFor([&] { return devices.isBrowsed(kAmp); }, 10'000));
    EXPECT_GT(*devices.getDevice(kAmp)->firstBrowsedAt, firstRun);
    EXPECT_GT(roasterEnd.requests().size(), roasterRequests + 50);
    EXPECT_TRUE(devices.isBrowsed(kRoaster));
    EXPECT_EQ(devices.getDevice(kAmp)->connections.size(), 1U);

    // The roaster falls silent: the exchange gives up and the link closes.
    // Once it answers again the supervisor reconnects it, password and all.
    roasterEnd.behaviour.answers = false;
    ASSERT_TRUE(waitFor([&] { return !devices.isConnected(kRoaster); }, Connection::kAnswerTimeout + 500));
    roasterEnd.behaviour.answers = true;
    ASSERT_TRUE(waitFor([&] { return devices.isBrowsed(kRoaster) && devices.isSecure(kRoaster); }, 20'000));
    EXPECT_TRUE(devices.isBrowsed(kAmp));
    EXPECT_EQ(core.scanDevices().size(), 2U);
}

}  // namespace
}  // namespace ferlo
