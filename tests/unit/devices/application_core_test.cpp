#include "session/application_core.h"

#include "devices_world.h"
#include "session/credential_store.h"
#include "session/in_memory_link.h"
#include "session/unsupported_communication_interface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ferlo {
namespace {

using testing::CapturedLog;
using testing::ScriptedDevice;

using testing::kAmp;

class ApplicationCoreTest : public ::testing::Test {
protected:
    CapturedLog log;
    VirtualClock clock{1'000'000};
    InMemoryCredentialStore credentials;
    ApplicationCore core{clock, "", credentials};
};

TEST_F(ApplicationCoreTest, RegistersTheLinksInOrderAndStartsTheSupportedOnesOneAfterTheOther) {
    ScriptedDevice amp{clock};
    auto slow = std::make_unique<InMemoryCommunicationInterface>(clock, "SlowStandIn", 2);
    auto quick = std::make_unique<InMemoryCommunicationInterface>(clock, "QuickStandIn", 4);
    // This link needs a full second to start its scan, which makes the wait of the link after it
    // visible.
    slow->scanStartDelay = 1000;
    slow->addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    // The core takes over the links in start(), so plain pointers are kept for reading their scan
    // times later.
    auto* slowLink = slow.get();
    auto* quickLink = quick.get();
    // Set before the store is loaded; applied on top of it.
    core.storageEngine().setFavourite(kAmp, true);

    // The order given here is mixed up on purpose of the check below: the five known names are
    // registered in a fixed order, and the two other links follow in the order they were given.
    std::vector<std::unique_ptr<CommunicationInterface>> given;
    given.push_back(UnsupportedCommunicationInterface::serial());
    given.push_back(std::move(slow));
    given.push_back(UnsupportedCommunicationInterface::tessel());
    given.push_back(UnsupportedCommunicationInterface::tcpIp());
    given.push_back(UnsupportedCommunicationInterface::bluvex());
    given.push_back(std::move(quick));
    given.push_back(UnsupportedCommunicationInterface::rondel());
    const Millis startedAt = clock.now();
    core.start(std::move(given));

    std::vector<std::string> registered;
    for (const auto* link : core.communicationInterfaces().interfaces()) registered.push_back(link->className());
    EXPECT_EQ(registered,
              (std::vector<std::string>{kTcpIpInterfaceName, kRondelInterfaceName, kBluvexInterfaceName,
                                        kSerialInterfaceName, kTesselInterfaceName, "SlowStandIn", "QuickStandIn"}));
    const std::string prefix = "CommunicationInterface interface non supported by this platform: -- ";
    EXPECT_EQ(log.startingWith(prefix),
              (std::vector<std::string>{
                  prefix + "TCP/IP interface based on DNS service discovery--",
                  prefix + "BLE interface based on rondel--", prefix + "BLE interface based on bluvex--",
                  prefix + "Serial interface based on USB COM ports--", prefix + "BLE interface based on tessel--"}));

    // start() returned with the slow link still starting; the next waits for it.
    EXPECT_EQ(slowLink->scanRequestedAt, startedAt);
    EXPECT_FALSE(quickLink->scanRequestedAt);
    EXPECT_TRUE(core.storageEngine().isLoaded());
    // The slow link's device is already listed although that link has not finished starting.
    ASSERT_EQ(core.scanDevices().size(), 1U);
    // One millisecond short of the delay nothing has changed; the next step completes the slow
    // link, and the quick one is asked to scan at that same moment.
    clock.advance(999);
    EXPECT_FALSE(quickLink->scanRequestedAt);
    EXPECT_FALSE(core.interfacesStarted());
    clock.advance(1);
    EXPECT_EQ(quickLink->scanRequestedAt, startedAt + 1000);
    EXPECT_TRUE(core.interfacesStarted());

    // The supervisor runs: the favourite in reach is connected at its first tick.
    clock.advance(ConnectionSupervisor::kTickInterval - 1000 + 300);
    EXPECT_TRUE(core.connectionSet().isBrowsed(kAmp));
    EXPECT_EQ(core.highlightedDevices().getHighlightedPhysicalID(), kAmp);
}

TEST_F(ApplicationCoreTest, UnsupportedLinksStayRegisteredAndAreNeverStarted) {
    auto standIns = standInCommunicationInterfaces();
    ASSERT_EQ(standIns.size(), 5U);
    core.start(std::move(standIns));
    clock.advance(10);

    EXPECT_EQ(core.communicationInterfaces().interfaces().size(), 5U);
    // With no supported link to wait for, starting counts as finished, and the scan list stays
    // empty.
    EXPECT_TRUE(core.interfacesStarted());
    EXPECT_EQ(core.scanDevices().size(), 0U);
}

}  // namespace
}  // namespace ferlo
